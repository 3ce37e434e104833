// The Hudson cue and elapsed editors over the real settings document and a
// live composition model, reached through the widgets page's registration:
// showing writes nothing, the playbacks picker shows and hides the playback
// field and edits every selected widget, and the previous row swaps the
// elapsed wording and titles.
#include "families/hudson/views/HudsonWidgetEditors.h"

#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/MultiTextField.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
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

using namespace std::chrono_literals;
using Observe = WidgetHudsonObservePlaybacks;

class HudsonWidgetEditorsTest : public test::TempFolder {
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
        detail.reset();
        test::drainWidgetQueue();
        TempFolder::TearDown();
    }
    template <class W>
    std::vector<std::shared_ptr<W>> added(std::size_t count) {
        std::vector<std::shared_ptr<W>> out;
        for (std::size_t i = 0; i < count; ++i) {
            auto widget = std::dynamic_pointer_cast<W>(composition->addWidget(W::staticKind));
            EXPECT_TRUE(widget);
            out.push_back(widget);
        }
        return out;
    }
    void settle() {
        test::spinFor(WidgetCommon::interactionInterval + 100ms);
        device.setNeedsSave(false);
    }
    // The kind's editor as the widgets page makes it.
    template <class Editor>
    Editor* open(const WidgetSelection& selection) {
        detail = std::make_unique<SettingsWidgetsDetailEditor>(*context, selection);
        auto* editor = qobject_cast<Editor*>(detail->kindEditor());
        EXPECT_NE(editor, nullptr);
        detail->resize(480, 900);
        detail->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(detail.get()));
        return editor;
    }
    static void choose(MixedPicker* picker, Observe observe) {
        Q_EMIT picker->activated(observe == Observe::all ? 0 : 1);
        QCoreApplication::processEvents();
    }

    DeviceSettings device;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<SettingsWidgetsDetailEditor> detail;
};

TEST_F(HudsonWidgetEditorsTest, ThePlaybacksPickerShowsTheFieldOnlyForASinglePlayback) {
    const auto widgets = added<HudsonCueWidget>(1);
    settle();
    auto* editor = open<HudsonCueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->playbacksRow()->picker()->currentIndex(), 1);
    EXPECT_TRUE(editor->playbackRow()->isPresent());
    EXPECT_TRUE(editor->playbackRow()->isVisible());
    EXPECT_EQ(editor->playbackRow()->field()->lineEdit()->text(), QStringLiteral("1"));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    choose(editor->playbacksRow()->picker(), Observe::all);
    EXPECT_EQ(widgets[0]->observePlaybacks(), Observe::all);
    EXPECT_FALSE(editor->playbackRow()->isVisible());
    EXPECT_EQ(widgets[0]->playback(), QStringLiteral("1"));
    choose(editor->playbacksRow()->picker(), Observe::single);
    EXPECT_TRUE(editor->playbackRow()->isVisible());
    EXPECT_EQ(editor->playbackRow()->field()->lineEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }));
}

TEST_F(HudsonWidgetEditorsTest, MixedSelectionsAreMarkedAndOneEditReachesEveryWidget) {
    auto widgets = added<HudsonCueWidget>(2);
    widgets[1]->setObservePlaybacks(Observe::all);
    settle();
    auto* editor = open<HudsonCueWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString label = localized("WIDGET_HUDSON_PLAYBACKS_LABEL");
    EXPECT_EQ(editor->playbacksRow()->label()->text(), label + mixedMark());
    EXPECT_TRUE(editor->playbacksRow()->picker()->showsMixed());
    EXPECT_FALSE(editor->playbackRow()->isPresent());
    choose(editor->playbacksRow()->picker(), Observe::single);
    EXPECT_EQ(widgets[1]->observePlaybacks(), Observe::single);
    EXPECT_TRUE(editor->playbackRow()->isPresent());
    EXPECT_EQ(editor->playbacksRow()->label()->text(), label);

    // Two playbacks: the field is empty with the mixed prompt; typing sets both.
    widgets[1]->setPlayback(QStringLiteral("2"));
    QCoreApplication::processEvents();
    test::spinUntil([&] { return editor->playbackRow()->field()->lineEdit()->text().isEmpty(); });
    auto* edit = editor->playbackRow()->field()->lineEdit();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(edit->placeholderText(), mixedPlaceholder());
    EXPECT_EQ(editor->playbackRow()->label()->text(), localized("WIDGET_HUDSON_PLAYBACK_LABEL") + mixedMark());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("3"));
    EXPECT_EQ(widgets[0]->playback(), QStringLiteral("3"));
    EXPECT_EQ(widgets[1]->playback(), QStringLiteral("3"));
}

TEST_F(HudsonWidgetEditorsTest, ThePreviousRowSwapsTheWordingAndTheCustomTitles) {
    auto widgets = added<HudsonElapsedWidget>(1);
    settle();
    auto* editor = open<HudsonElapsedWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const QString elapsed = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_TRUE(picker->itemText(0).startsWith(elapsed + ": "));
    EXPECT_EQ(picker->count(), 7);
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(widgets[0]->previous());
    EXPECT_TRUE(test::spinUntil([&] { return picker->itemText(3).contains(previous + ": "); }));
    EXPECT_EQ(widgets[0]->encode().at("styleCustomStyleComponents").front(), 52);
    EXPECT_TRUE(editor->playbackRow()->isPresent());
}

} // namespace
} // namespace kestrin
