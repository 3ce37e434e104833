// The Eos cue and elapsed editors over the real settings document, its
// starter widgets and a live composition model: showing writes nothing,
// each row edits every selected widget and marks differing values, a
// refused cue list changes nothing, and an edit reaches the live handler
// once the widget's interaction pause is over.
#include "families/eos/views/EosWidgetEditors.h"

#include "views/widgets/WidgetReportWaiting.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/SerialQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"
#include "families/eos/widgets/EosElapsedWidgetHandler.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetInspector.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <future>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using CueStyle = EosCueWidget::Style;
using ElapsedStyle = EosElapsedWidget::Style;

class EosWidgetEditorsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        document->setDeviceSettings(&device);
        model = CompositionModel::make(nullptr, document.get());
        document->setCompositionModel(model);
        // The 1080p starter: Eos elapsed, Eos cue, date and time.
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        context = std::make_unique<WidgetInspectorContext>(WidgetInspectorContext{*scene, *document, {}, {}});
        device.setNeedsSave(false);
    }
    void TearDown() override {
        shown.reset();
        test::drainWidgetQueue();
        TempFolder::TearDown();
    }

    template <class W>
    std::vector<std::shared_ptr<W>> all() const {
        std::vector<std::shared_ptr<W>> found;
        for (const auto& widget : composition->widgets())
            if (auto ofClass = std::dynamic_pointer_cast<W>(widget)) found.push_back(ofClass);
        return found;
    }
    // The starter's widget of the class and, for two, a second one added.
    template <class W>
    std::vector<std::shared_ptr<W>> widgets(std::size_t count) {
        while (all<W>().size() < count) EXPECT_TRUE(composition->addWidget(W::staticKind));
        auto found = all<W>();
        found.resize(count);
        return found;
    }
    template <class T>
    T* show(std::unique_ptr<T> made) {
        T* raw = made.get();
        shown = std::move(made);
        shown->resize(480, std::max(200, shown->sizeHint().height()));
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return raw;
    }
    // Setting a fixture up is an edit too: its report lands, then the show counts as saved.
    void settle() {
        test::spinFor(WidgetCommon::interactionInterval + 100ms);
        device.setNeedsSave(false);
    }
    // What the live handler of the widget holds, read on its queue.
    template <class Handler, class Read>
    auto live(const Widget& widget, Read read) {
        using Value = decltype(read(std::declval<const Handler&>()));
        std::promise<std::optional<Value>> result;
        widgetHandlerQueue()->async([&] {
            const auto handler = std::dynamic_pointer_cast<Handler>(model->handler(widget.id()));
            result.set_value(handler ? std::optional<Value>(read(*handler)) : std::nullopt);
        });
        return result.get_future().get();
    }
    // Counts every change signal of the widgets.
    template <class W>
    std::shared_ptr<int> countChanges(const std::vector<std::shared_ptr<W>>& list) {
        auto count = std::make_shared<int>(0);
        for (const auto& widget : list) {
            for (auto signal : {&W::styleChanged, &W::customLabelChanged, &W::cueListChanged})
                QObject::connect(widget.get(), signal, [count] { ++*count; });
            QObject::connect(widget->customStyle(), &WidgetCustomStyleCommon::componentsChanged,
                             [count] { ++*count; });
            QObject::connect(&widget->common(), &WidgetCommon::nameChanged, [count] { ++*count; });
        }
        return count;
    }
    static void commitTyped(MultiValueTextField* field, const QString& text) {
        auto* edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void typeLabel(WidgetConfigurationSection* editor, const QString& text) {
        auto* edit = editor->customLabelRow()->field()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static int rowOf(const WidgetConfigurationSection* editor, std::int64_t style) {
        for (int i = 0; i < editor->stylePicker()->count(); ++i)
            if (editor->stylePicker()->itemText(i) == EosCueWidget::subtitle(CueStyle(style))) return i;
        return -1;
    }

    DeviceSettings device;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<QWidget> shown;
};

TEST_F(EosWidgetEditorsTest, CueEditorShowsOneWidgetWithoutWritingAndEditsIt) {
    const auto cues = widgets<EosCueWidget>(1);
    const auto& cue = cues.front();
    cue->setStyle(CueStyle::qNumberLabel);
    cue->setCustomLabel("Stage");
    settle();
    const auto stored = cue->encode();
    const auto changes = countChanges(cues);
    auto* editor = show(std::make_unique<EosCueWidgetEditor>(WidgetEditorProxy<EosCueWidget>{cues}));
    test::spinFor(300ms);
    EXPECT_EQ(cue->encode(), stored) << "showing writes nothing back";
    EXPECT_EQ(*changes, 0);
    EXPECT_FALSE(device.needsSave());

    EXPECT_EQ(editor->headerLabel()->text(), localized("WIDGET_COMMON_CONFIGURATION_SECTION_TITLE"));
    // Every style in declaration order, each by its wording, custom last.
    const auto& styles = EosCueWidget::allStyles();
    ASSERT_EQ(editor->stylePicker()->count(), int(styles.size()));
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(editor->stylePicker()->itemText(int(i)), EosCueWidget::subtitle(styles[i]));
    EXPECT_EQ(editor->stylePicker()->itemText(int(styles.size()) - 1), localized("WIDGET_COMMON_STYLE_CUSTOM"));
    EXPECT_EQ(editor->stylePicker()->itemText(0), localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + " " +
                                                      localized("WIDGET_EOS_COMPONENT_FULL_CUE_NUMBER"));
    EXPECT_EQ(editor->stylePicker()->itemText(1), localized("WIDGET_EOS_COMPONENT_FULL_Q_TITLE") +
                                                      localized("WIDGET_EOS_COMPONENT_FULL_CUE_NUMBER"));
    EXPECT_EQ(editor->stylePicker()->currentIndex(), rowOf(editor, std::int64_t(CueStyle::qNumberLabel)));
    EXPECT_EQ(editor->styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL"));
    EXPECT_EQ(editor->customStyleView(), nullptr) << "a preset style shows no pieces";
    EXPECT_EQ(editor->customLabelRow()->field()->lineEdit()->text(), "Stage");
    EXPECT_EQ(editor->cueListRow()->label()->text(), localized("WIDGET_EOS_CUE_LIST_LABEL"));
    EXPECT_EQ(editor->cueListRow()->field()->lineEdit()->text(), "1");

    // The cue list reaches the live handler once the interaction pause is over.
    commitTyped(editor->cueListRow()->field(), "12");
    EXPECT_EQ(cue->cueList(), 12);
    const auto cueList = [&] {
        return live<EosCueWidgetHandler>(*cue, [](const EosCueWidgetHandler& h) { return h.cueList(); });
    };
    EXPECT_EQ(test::readOnceReported(cueList, 12), 12);
    EXPECT_TRUE(device.needsSave());

    typeLabel(editor, "Pit");
    EXPECT_EQ(cue->customLabel(), "Pit");
    const auto customLabel = [&] {
        return live<EosCueWidgetHandler>(*cue, [](const EosCueWidgetHandler& h) { return h.formatterCustomLabel(); });
    };
    EXPECT_EQ(test::readOnceReported(customLabel, QStringLiteral("Pit")), QStringLiteral("Pit"));

    Q_EMIT editor->stylePicker()->activated(rowOf(editor, std::int64_t(CueStyle::custom)));
    EXPECT_EQ(cue->style(), CueStyle::custom);
    EXPECT_EQ(cue->common().listSubtitle(), cue->customStyle()->subtitle());
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }, 2s));

    // A change made elsewhere shows, and writes nothing back.
    device.setNeedsSave(false);
    const auto before = *changes;
    cue->setCueList(7);
    EXPECT_TRUE(test::spinUntil([&] { return editor->cueListRow()->field()->lineEdit()->text() == "7"; }, 2s));
    cue->setStyle(CueStyle::note);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() == nullptr; }, 2s));
    EXPECT_EQ(editor->stylePicker()->currentIndex(), rowOf(editor, std::int64_t(CueStyle::note)));
    EXPECT_EQ(*changes, before + 2);
}

TEST_F(EosWidgetEditorsTest, CueEditorMarksMixedValuesAndEditsEveryWidget) {
    const auto cues = widgets<EosCueWidget>(2);
    cues[0]->setCueList(1);
    cues[1]->setCueList(3);
    cues[0]->setStyle(CueStyle::cueNumber);
    cues[1]->setStyle(CueStyle::label);
    cues[0]->setCustomLabel("A");
    cues[1]->setCustomLabel("B");
    settle();
    const auto stored = std::pair(cues[0]->encode(), cues[1]->encode());
    const auto changes = countChanges(cues);
    auto* editor = show(std::make_unique<EosCueWidgetEditor>(WidgetEditorProxy<EosCueWidget>{cues}));
    test::spinFor(300ms);
    EXPECT_EQ(std::pair(cues[0]->encode(), cues[1]->encode()), stored);
    EXPECT_EQ(*changes, 0);
    EXPECT_FALSE(device.needsSave());

    const QString mark = mixedMark();
    EXPECT_EQ(editor->styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL") + mark);
    EXPECT_TRUE(editor->stylePicker()->showsMixed());
    EXPECT_EQ(editor->customLabelRow()->label()->text(), localized("WIDGET_COMMON_CUSTOM_LABEL_LABEL") + mark);
    EXPECT_TRUE(editor->customLabelRow()->field()->lineEdit()->text().isEmpty());
    EXPECT_EQ(editor->customLabelRow()->field()->lineEdit()->placeholderText(), mixedPlaceholder());
    EXPECT_EQ(editor->cueListRow()->label()->text(), localized("WIDGET_EOS_CUE_LIST_LABEL") + mark);
    EXPECT_EQ(editor->cueListRow()->field()->lineEdit()->text(), "1") << "the first widget's list";
    EXPECT_EQ(editor->cueListRow()->field()->lineEdit()->placeholderText(), mixedPlaceholder());

    commitTyped(editor->cueListRow()->field(), "5");
    EXPECT_EQ(cues[0]->cueList(), 5);
    EXPECT_EQ(cues[1]->cueList(), 5);
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->cueListRow()->label()->text() == localized("WIDGET_EOS_CUE_LIST_LABEL"); }, 2s));
    for (const auto& cue : cues) {
        const auto cueList = [&] {
            return live<EosCueWidgetHandler>(*cue, [](const EosCueWidgetHandler& h) { return h.cueList(); });
        };
        EXPECT_EQ(test::readOnceReported(cueList, 5), 5);
    }

    // Clearing a mixed label keeps each one's own; a letter names both.
    auto* label = editor->customLabelRow()->field()->lineEdit();
    label->setFocus();
    QTest::keyClick(label, Qt::Key_Backspace);
    EXPECT_EQ(cues[0]->customLabel(), "A");
    EXPECT_EQ(cues[1]->customLabel(), "B");
    QTest::keyClicks(label, "Z");
    EXPECT_EQ(cues[0]->customLabel(), "Z");
    EXPECT_EQ(cues[1]->customLabel(), "Z");

    Q_EMIT editor->stylePicker()->activated(rowOf(editor, std::int64_t(CueStyle::cueNumberProgress)));
    EXPECT_EQ(cues[0]->style(), CueStyle::cueNumberProgress);
    EXPECT_EQ(cues[1]->style(), CueStyle::cueNumberProgress);
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->styleRow()->label()->text() == localized("WIDGET_COMMON_STYLE_LABEL"); }, 2s));
    EXPECT_EQ(editor->stylePicker()->currentIndex(), rowOf(editor, std::int64_t(CueStyle::cueNumberProgress)));
}

TEST_F(EosWidgetEditorsTest, CueListFieldRefusesWhatIsNotAListNumber) {
    const auto cues = widgets<EosCueWidget>(2);
    // A list outside the field's range is the widget's own until a valid one is entered.
    cues[0]->setCueList(2000);
    cues[1]->setCueList(4);
    settle();
    auto* editor = show(std::make_unique<EosCueWidgetEditor>(WidgetEditorProxy<EosCueWidget>{cues}));
    test::spinFor(300ms);
    EXPECT_EQ(cues[0]->cueList(), 2000);
    EXPECT_FALSE(device.needsSave());
    EXPECT_EQ(editor->cueListRow()->field()->lineEdit()->text(), "2000");

    for (const char* refused : {"0", "1000", "-3", "x", "2.5", "1,000"}) {
        commitTyped(editor->cueListRow()->field(), refused);
        EXPECT_EQ(cues[0]->cueList(), 2000) << refused;
        EXPECT_EQ(cues[1]->cueList(), 4) << refused;
    }
    EXPECT_FALSE(device.needsSave());
    commitTyped(editor->cueListRow()->field(), "999");
    EXPECT_EQ(cues[0]->cueList(), 999);
    EXPECT_EQ(cues[1]->cueList(), 999);
}

TEST_F(EosWidgetEditorsTest, CustomStyleShowsOnlyWhileEveryWidgetIsCustomAndEditsEveryOne) {
    const auto cues = widgets<EosCueWidget>(2);
    cues[0]->setStyle(CueStyle::custom);
    cues[1]->setStyle(CueStyle::cueNumber);
    settle();
    auto* editor = show(std::make_unique<EosCueWidgetEditor>(WidgetEditorProxy<EosCueWidget>{cues}));
    EXPECT_EQ(editor->customStyleView(), nullptr) << "custom and preset mixed";
    cues[1]->setStyle(CueStyle::custom);
    ASSERT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }, 2s));
    settle();
    EXPECT_FALSE(device.needsSave()) << "showing the pieces writes nothing";

    auto* horizontal = editor->customStyleView()->horizontal();
    ASSERT_NE(horizontal, nullptr);
    // The pieces offered are the family's, in declaration order.
    std::vector<QAction*> pieces;
    for (auto* action : horizontal->addMenu()->actions())
        if (!action->isSeparator() && !action->menu()) pieces.push_back(action);
    ASSERT_EQ(pieces.size(), eosCueCustomComponents().allCases().size());
    const auto before = cues[1]->customStyle()->components().size();
    pieces.back()->trigger();
    for (const auto& cue : cues) {
        ASSERT_EQ(cue->customStyle()->components().size(), before + 1);
        EXPECT_EQ(cue->customStyle()->components().back().encodeId,
                  std::int64_t(EosCueCustomComponent::delimiterSlash));
    }
    // Reported once the interaction pause is over.
    const auto expected = cues[1]->makeFormatterText().value_or(QString());
    EXPECT_TRUE(test::spinUntil(
        [&] {
            return live<EosCueWidgetHandler>(*cues[1], [](const EosCueWidgetHandler& h) { return h.formatterText(); }) ==
                   expected;
        },
        2s));
    EXPECT_TRUE(device.needsSave());
}

TEST_F(EosWidgetEditorsTest, ElapsedEditorFollowsTheFirstWidgetsPreviousFlagAndSwapsTheTitles) {
    const auto elapsed = widgets<EosElapsedWidget>(2);
    const auto& family = eosElapsedCustomComponents();
    for (const auto& widget : elapsed) {
        widget->setStyle(ElapsedStyle::custom);
        widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
            family, {std::int64_t(EosElapsedCustomComponent::elapsedTitle),
                     std::int64_t(EosElapsedCustomComponent::delimiterSpace),
                     std::int64_t(EosElapsedCustomComponent::mmssff)}));
    }
    elapsed[1]->setPrevious(true);
    elapsed[0]->setCueList(2);
    elapsed[1]->setCueList(2);
    settle();
    const auto stored = std::pair(elapsed[0]->encode(), elapsed[1]->encode());
    const auto changes = countChanges(elapsed);
    for (const auto& widget : elapsed)
        QObject::connect(widget.get(), &EosElapsedWidget::previousChanged, [changes] { ++*changes; });
    auto* editor = show(std::make_unique<EosElapsedWidgetEditor>(WidgetEditorProxy<EosElapsedWidget>{elapsed}));
    test::spinFor(300ms);
    EXPECT_EQ(std::pair(elapsed[0]->encode(), elapsed[1]->encode()), stored);
    EXPECT_EQ(*changes, 0) << "showing writes nothing back";
    EXPECT_FALSE(device.needsSave());

    const auto& styles = EosElapsedWidget::allStyles();
    auto rowsSay = [&](bool previous) {
        for (std::size_t i = 0; i < styles.size(); ++i)
            if (editor->stylePicker()->itemText(int(i)) != EosElapsedWidget::subtitle(styles[i], previous))
                return false;
        return true;
    };
    EXPECT_TRUE(rowsSay(false)) << "the first widget's flag is off";
    EXPECT_TRUE(editor->stylePicker()->itemText(0).startsWith(localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE")));
    EXPECT_NE(editor->customStyleView(), nullptr);
    EXPECT_EQ(editor->previousRow()->label()->text(), localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL") + mixedMark());
    EXPECT_TRUE(editor->previousRow()->toggle()->isMixed());
    EXPECT_EQ(editor->cueListRow()->field()->lineEdit()->text(), "2");
    EXPECT_EQ(editor->cueListRow()->label()->text(), localized("WIDGET_EOS_CUE_LIST_LABEL"));

    // A click on the mixed switch turns both on.
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    for (const auto& widget : elapsed) {
        EXPECT_TRUE(widget->previous());
        EXPECT_EQ(widget->customStyle()->components().front().encodeId,
                  std::int64_t(EosElapsedCustomComponent::previousTitle));
    }
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s));
    EXPECT_TRUE(test::spinUntil([&] { return rowsSay(true); }, 2s));
    EXPECT_EQ(editor->previousRow()->label()->text(), localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"));
    const auto elapsedText = elapsed[0]->makeFormatterText().value_or(QString());
    const auto formatter = [&] {
        return live<EosElapsedWidgetHandler>(*elapsed[0],
                                             [](const EosElapsedWidgetHandler& h) { return h.formatterText(); });
    };
    EXPECT_EQ(test::readOnceReported(formatter, elapsedText), elapsedText);

    // And off again: the elapsed wording and title come back.
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    for (const auto& widget : elapsed) {
        EXPECT_FALSE(widget->previous());
        EXPECT_EQ(widget->customStyle()->components().front().encodeId,
                  std::int64_t(EosElapsedCustomComponent::elapsedTitle));
    }
    EXPECT_TRUE(test::spinUntil([&] { return rowsSay(false); }, 2s));

    commitTyped(editor->cueListRow()->field(), "40");
    EXPECT_EQ(elapsed[0]->cueList(), 40);
    EXPECT_EQ(elapsed[1]->cueList(), 40);
    Q_EMIT editor->stylePicker()->activated(0);
    EXPECT_EQ(elapsed[0]->style(), styles.front());
    EXPECT_EQ(elapsed[1]->style(), styles.front());
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() == nullptr; }, 2s));
}

TEST_F(EosWidgetEditorsTest, WidgetsPageDetailReachesTheEditorsByRegistration) {
    const auto cues = widgets<EosCueWidget>(2);
    const auto elapsed = widgets<EosElapsedWidget>(1);
    settle();
    struct Case {
        WidgetSelection selection;
        const char* editor; // none: no kind editor
        std::size_t sources;
    };
    const std::vector<Case> cases{
        {{cues[0]}, "eosCueWidgetEditor", 1},
        {{cues[1], cues[0]}, "eosCueWidgetEditor", 2},
        {{elapsed[0]}, "eosElapsedWidgetEditor", 1},
        {{cues[0], elapsed[0]}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SettingsWidgetsDetailEditor detail(*context, c.selection);
        if (!c.editor) {
            EXPECT_EQ(detail.kindEditor(), nullptr) << "two kinds";
            continue;
        }
        ASSERT_NE(detail.kindEditor(), nullptr) << c.editor;
        EXPECT_EQ(detail.kindEditor()->objectName(), QString::fromLatin1(c.editor));
        EXPECT_EQ(detail.sections().back(), detail.kindEditor()) << "after the common sections";
        if (auto* cue = qobject_cast<EosCueWidgetEditor*>(detail.kindEditor())) {
            ASSERT_EQ(cue->proxy().sources.size(), c.sources);
            for (std::size_t i = 0; i < c.sources; ++i)
                EXPECT_EQ(cue->proxy().sources[i], c.selection[i]) << "in selection order";
        } else {
            auto* elapsedEditor = qobject_cast<EosElapsedWidgetEditor*>(detail.kindEditor());
            ASSERT_NE(elapsedEditor, nullptr);
            EXPECT_EQ(elapsedEditor->proxy().sources.size(), c.sources);
        }
    }
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "building the editors writes nothing";

    // An edit in the detail pane's editor reaches the widget.
    SettingsWidgetsDetailEditor detail(*context, {cues[0], cues[1]});
    auto* cue = qobject_cast<EosCueWidgetEditor*>(detail.kindEditor());
    ASSERT_NE(cue, nullptr);
    Q_EMIT cue->stylePicker()->activated(rowOf(cue, std::int64_t(CueStyle::note)));
    EXPECT_EQ(cues[0]->style(), CueStyle::note);
    EXPECT_EQ(cues[1]->style(), CueStyle::note);
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s));
}

} // namespace
} // namespace kestrin
