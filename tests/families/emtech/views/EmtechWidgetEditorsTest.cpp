// The Emtech cue, elapsed and input/output editors over widgets of the real
// settings document, made the way the inspector makes them: showing writes
// nothing, the player row follows the players choice, a refused player
// number changes nothing, and each row edits every selected widget.
#include "families/emtech/views/EmtechWidgetEditors.h"

#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetInspector.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace {

using Observe = WidgetEmtechObservePlaybacks;

class EmtechWidgetEditorsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        document->setDeviceSettings(&device);
        model = CompositionModel::make(nullptr, document.get());
        document->setCompositionModel(model);
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        context = std::make_unique<WidgetInspectorContext>(WidgetInspectorContext{*scene, *document, {}, {}});
    }
    void TearDown() override {
        shown.reset();
        test::drainWidgetQueue();
        TempFolder::TearDown();
    }

    template <class W>
    std::vector<std::shared_ptr<W>> added(std::size_t count) {
        std::vector<std::shared_ptr<W>> out;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(composition->addWidget(W::staticKind));
            for (const auto& widget : composition->widgets()) {
                auto ofClass = std::dynamic_pointer_cast<W>(widget);
                if (ofClass && std::find(out.begin(), out.end(), ofClass) == out.end()) {
                    out.push_back(ofClass);
                    break;
                }
            }
        }
        return out;
    }
    // Made through the inspector's registry, and shown.
    template <class Editor, class W>
    Editor* open(const std::vector<std::shared_ptr<W>>& widgets) {
        WidgetSelection selection(widgets.begin(), widgets.end());
        auto* made = makeWidgetEditor(*context, selection, W::staticKind, nullptr);
        auto* editor = dynamic_cast<Editor*>(made);
        EXPECT_TRUE(editor);
        shown.reset(made);
        shown->resize(480, std::max(200, shown->sizeHint().height()));
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        QCoreApplication::processEvents();
        return editor;
    }
    template <class W>
    std::shared_ptr<int> countChanges(const std::vector<std::shared_ptr<W>>& list) {
        auto count = std::make_shared<int>(0);
        for (const auto& widget : list) {
            for (auto signal : {&W::styleChanged, &W::customLabelChanged})
                QObject::connect(widget.get(), signal, [count] { ++*count; });
            for (auto signal : {&W::observePlaybacksChanged, &W::playbackChanged})
                QObject::connect(widget.get(), signal, [count] { ++*count; });
        }
        return count;
    }
    static void commitTyped(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    DeviceSettings device;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<QWidget> shown;
};

TEST_F(EmtechWidgetEditorsTest, ANewCueWidgetFollowsPlayerOneAndShowingWritesNothing) {
    const auto widgets = added<EmtechCueWidget>(1);
    const auto changes = countChanges(widgets);
    auto* editor = open<EmtechCueWidgetEditor>(widgets);
    EXPECT_EQ(editor->playersRow()->picker()->currentIndex(), 1);
    EXPECT_TRUE(editor->playerRow()->isVisibleTo(editor));
    EXPECT_EQ(editor->playerRow()->field()->lineEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->stylePicker()->count(), 5);
    EXPECT_EQ(*changes, 0);

    // All players: the player row goes, and the number stays.
    editor->playersRow()->picker()->chosen(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(widgets[0]->observePlaybacks(), Observe::all);
    EXPECT_EQ(widgets[0]->playback(), 1);
    EXPECT_FALSE(editor->playerRow()->isVisibleTo(editor));
}

TEST_F(EmtechWidgetEditorsTest, PlayersAndPlayerEditEveryWidgetAndMarkDifferences) {
    const auto widgets = added<EmtechCueWidget>(2);
    widgets[0]->setObservePlaybacks(Observe::all);
    widgets[1]->setPlayback(3);
    auto* editor = open<EmtechCueWidgetEditor>(widgets);
    EXPECT_TRUE(editor->playersRow()->label()->text().endsWith(QStringLiteral(" \u2014")));
    EXPECT_TRUE(editor->playersRow()->picker()->showsMixed());
    EXPECT_FALSE(editor->playerRow()->isVisibleTo(editor));

    // One player for both: each keeps its own number, the first one's shows.
    editor->playersRow()->picker()->chosen(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(widgets[0]->observePlaybacks(), Observe::playback);
    EXPECT_EQ(widgets[1]->observePlaybacks(), Observe::playback);
    EXPECT_EQ(widgets[0]->playback(), 1);
    EXPECT_EQ(widgets[1]->playback(), 3);
    ASSERT_TRUE(editor->playerRow()->isVisibleTo(editor));
    EXPECT_TRUE(editor->playerRow()->label()->text().endsWith(QStringLiteral(" \u2014")));
    EXPECT_EQ(editor->playerRow()->field()->lineEdit()->text(), QStringLiteral("1"));

    struct Typed {
        const char* text;
        std::int64_t first;
        std::int64_t second;
    };
    for (const auto& typed : {Typed{"7", 1, 3}, Typed{"0", 1, 3}, Typed{"x", 1, 3}, Typed{"4", 4, 4}}) {
        commitTyped(editor->playerRow()->field()->lineEdit(), QString::fromLatin1(typed.text));
        QCoreApplication::processEvents();
        EXPECT_EQ(widgets[0]->playback(), typed.first) << typed.text;
        EXPECT_EQ(widgets[1]->playback(), typed.second) << typed.text;
    }
    EXPECT_FALSE(editor->playerRow()->label()->text().endsWith(QStringLiteral(" \u2014")));

    // An edit made elsewhere shows.
    widgets[0]->setObservePlaybacks(Observe::all);
    widgets[1]->setObservePlaybacks(Observe::all);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->playersRow()->picker()->currentIndex(), 0);
    EXPECT_FALSE(editor->playerRow()->isVisibleTo(editor));
}

TEST_F(EmtechWidgetEditorsTest, TheElapsedEditorListsItsRowsInOrder) {
    const auto widgets = added<EmtechElapsedWidget>(1);
    auto* editor = open<EmtechElapsedWidgetEditor>(widgets);
    const auto& rows = editor->familyRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], editor->previousRow());
    EXPECT_EQ(rows[1], editor->playersRow());
    EXPECT_EQ(rows[2], editor->playerRow());
    EXPECT_EQ(editor->stylePicker()->count(), 4);
    editor->previousRow()->toggle()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(widgets[0]->previous());
    // The style rows take the previous wording.
    EXPECT_EQ(editor->stylePicker()->itemText(0), EmtechElapsedWidget::subtitle(EmtechElapsedWidget::Style::elapsedssff, true));
}

TEST_F(EmtechWidgetEditorsTest, TheAxisNamesFieldShowsStoredNamesAndWritesTheTypedText) {
    auto stored = added<EmtechIOWidget>(1).front()->encode();
    stored["ioVariableNames"] = nlohmann::ordered_json::array({"X", "Y"});
    const auto decoded = EmtechIOWidget::decode(stored, {}, std::nullopt);
    auto* editor = open<EmtechIOWidgetEditor>(std::vector<std::shared_ptr<EmtechIOWidget>>{decoded});
    auto* field = editor->axisNamesRow()->field()->lineEdit();
    EXPECT_EQ(field->text(), QStringLiteral("X,Y"));
    EXPECT_EQ(decoded->ioVariableNamesString(), QStringLiteral("X,Y"));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Lift, Trap"));
    QCoreApplication::processEvents();
    EXPECT_EQ(decoded->ioVariableNames(), (std::vector<QString>{"Lift", "Trap"}));
}

} // namespace
} // namespace kestrin
