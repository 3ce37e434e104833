// The main-window inspector: the page picker bound to the scene model, the
// compact rule, the framing switches and the widgets page's choice, all
// locked while a recording is busy.
#include "views/forms/Stepper.h"
#include "views/main/MainInspector.h"
#include "views/main/MainInspectorAdjustments.h"
#include "views/main/MainInspectorWidgets.h"
#include "views/main/ResolutionContainer.h"
#include "views/common/EventListHeader.h"
#include "views/common/EventListRow.h"
#include "views/common/EventListView.h"

#include "app/ui/SceneViewModel.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QGroupBox>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

// Clicks a switch where a person would: on its indicator.
void toggle(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

class MainInspectorTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        recording = std::make_unique<RecordingViewModel>(RecordingModelConfig{});
        inspector = std::make_unique<MainViewInspector>(
            MainViewInspector::Models{*scene, *recording, settings, device, events});
        inspector->resize(320, 600);
        inspector->show();
    }

    PortableSettings settings;
    DeviceSettings device;
    EventStore events;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<RecordingViewModel> recording;
    std::unique_ptr<MainViewInspector> inspector;
};

TEST_F(MainInspectorTest, PickerAndSceneModelShowTheSamePage) {
    EXPECT_EQ(inspector->currentPage(), inspector->adjustmentsView());
    EXPECT_TRUE(inspector->eventsHeader()->isHidden());

    QTest::mouseClick(inspector->pageButton(MainInspectorPage::events), Qt::LeftButton);
    EXPECT_EQ(scene->mainViewInspectorPage(), MainInspectorPage::events);
    EXPECT_EQ(inspector->currentPage(), inspector->eventsView());
    // The filters stand under the picker on the events page only.
    EXPECT_FALSE(inspector->eventsHeader()->isHidden());

    scene->setMainViewInspectorPage(MainInspectorPage::widgets);
    EXPECT_EQ(inspector->currentPage(), inspector->widgetsView());
    EXPECT_TRUE(inspector->pageButton(MainInspectorPage::widgets)->isChecked());
    EXPECT_FALSE(inspector->pageButton(MainInspectorPage::events)->isChecked());
    EXPECT_TRUE(inspector->eventsHeader()->isHidden());
}

// The bar stands at the very top, inset from the sides by the style's default;
// the page follows at the style's default spacing.
TEST_F(MainInspectorTest, TheBarSitsAtTheTopWithTheStylesInsetsAndSpacing) {
    QStyle* style = inspector->style();
    QApplication::processEvents();
    const QRect first = inspector->pageButton(MainInspectorPage::adjustments)->geometry();
    const QRect last = inspector->pageButton(MainInspectorPage::events)->geometry();
    EXPECT_EQ(first.top(), 0);
    EXPECT_EQ(first.left(), style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, inspector.get()));
    EXPECT_EQ(inspector->width() - 1 - last.right(),
              style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, inspector.get()));
    EXPECT_EQ(inspector->currentPage()->geometry().top() - first.bottom() - 1,
              style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, inspector.get()));
    // On the events page the filters stand 8 under the picker, the page below at the default.
    scene->setMainViewInspectorPage(MainInspectorPage::events);
    QApplication::processEvents();
    const QRect header = inspector->eventsHeader()->geometry();
    EXPECT_EQ(header.top() - first.bottom() - 1, 8);
    EXPECT_EQ(inspector->currentPage()->geometry().top() - header.bottom() - 1,
              style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, inspector.get()));
}

TEST_F(MainInspectorTest, CompactWindowsLeaveTheWidgetsPageOut) {
    // No size class known: all three.
    for (const auto page : MainInspectorPages::allCases) EXPECT_FALSE(inspector->pageButton(page)->isHidden());

    scene->setMainViewInspectorPage(MainInspectorPage::widgets);
    inspector->setHorizontalSizeClass(HorizontalSizeClass::compact);
    EXPECT_TRUE(inspector->pageButton(MainInspectorPage::widgets)->isHidden());
    EXPECT_FALSE(inspector->pageButton(MainInspectorPage::events)->isHidden());
    EXPECT_EQ(scene->mainViewInspectorPage(), MainInspectorPage::adjustments);

    // Widening does not move back; the events page stays where it is.
    inspector->setHorizontalSizeClass(HorizontalSizeClass::regular);
    EXPECT_EQ(scene->mainViewInspectorPage(), MainInspectorPage::adjustments);
    scene->setMainViewInspectorPage(MainInspectorPage::events);
    inspector->setHorizontalSizeClass(HorizontalSizeClass::compact);
    EXPECT_EQ(scene->mainViewInspectorPage(), MainInspectorPage::events);
}

TEST_F(MainInspectorTest, FramingSwitchesMirrorTheCapturePicture) {
    auto* adjustments = inspector->adjustmentsView();
    auto& configuration = device.videoCaptureDeviceConfiguration();
    struct Case {
        bool horizontal;
        bool vertical;
        int orientation; // up 1, up mirrored 2, down 3, down mirrored 4
    };
    const Case cases[] = {{true, false, 2}, {true, true, 3}, {false, true, 4}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        if (adjustments->horizontalSwitch()->isChecked() != c.horizontal)
            toggle(adjustments->horizontalSwitch());
        if (adjustments->verticalSwitch()->isChecked() != c.vertical)
            toggle(adjustments->verticalSwitch());
        EXPECT_EQ(configuration.mirrorH(), c.horizontal);
        EXPECT_EQ(configuration.mirrorV(), c.vertical);
        EXPECT_EQ(configuration.mirrorOrientation(), c.orientation);
    }
    // Switches after their own titles, not check boxes.
    for (QAbstractButton* button : {adjustments->horizontalSwitch(), adjustments->verticalSwitch()}) {
        EXPECT_NE(qobject_cast<SwitchButton*>(button), nullptr);
        EXPECT_EQ(qobject_cast<QCheckBox*>(button), nullptr);
    }
    const auto titles = adjustments->framingSection()->findChildren<QLabel*>();
    for (const char* key : {"SETTINGS_RECORDING_FLIP_HORIZONTAL_LABEL", "SETTINGS_RECORDING_FLIP_VERTICAL_LABEL"})
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](QLabel* l) { return l->text() == localized(key); }))
            << key;
    // A change made elsewhere shows in the switch.
    configuration.setMirrorV(true);
    EXPECT_TRUE(adjustments->verticalSwitch()->isChecked());
    // The checked mark is drawn in the accent colour (as the style shades it).
    const QImage box = adjustments->verticalSwitch()->grab().toImage();
    const int hue = ResolutionContainer::accentColor().hsvHue();
    bool accent = false;
    for (int y = 0; y < box.height() && !accent; ++y) {
        for (int x = 0; x < std::min(box.width(), 20) && !accent; ++x) {
            const QColor c = box.pixelColor(x, y);
            accent = c.hsvSaturation() > 150 && std::abs(c.hsvHue() - hue) < 10;
        }
    }
    EXPECT_TRUE(accent);
    // For a person to look at: the framing section alone on the page.
    QTest::qWait(50);
    const QString picture = QString::fromUtf8(KESTRIN_TEST_OUTPUT_DIR) + "/main-inspector-adjustments.png";
    EXPECT_TRUE(inspector->grab().save(picture));
}

TEST_F(MainInspectorTest, BusyRecordingLocksTheSwitchesAndTheWidgetsPage) {
    const RecordButtonState states[] = {RecordButtonState::starting, RecordButtonState::started,
                                        RecordButtonState::stopping, RecordButtonState::stopped};
    for (const auto state : states) {
        recording->setRecordingButtonState(state);
        const bool editable = state == RecordButtonState::stopped;
        EXPECT_EQ(inspector->adjustmentsView()->framingSection()->isEnabled(), editable) << int(state);
        EXPECT_EQ(inspector->widgetsView()->isEnabled(), editable) << int(state);
    }
    recording->setRecordingButtonState(RecordButtonState::started);
    toggle(inspector->adjustmentsView()->horizontalSwitch());
    EXPECT_FALSE(device.videoCaptureDeviceConfiguration().mirrorH());
}

TEST_F(MainInspectorTest, WidgetsPageListsTheSelectionInCompositionOrder) {
    auto* page = inspector->widgetsView();
    const auto composition = settings.composition(settings.addComposition(Resolution(1920, 1080)));
    std::vector<std::shared_ptr<Widget>> widgets;
    for (const char* name : {"Cue", "Clock", "Logo", "Title"}) {
        auto widget = test::TestTextWidget::make(true);
        widget->common().setName(name);
        widgets.push_back(widget);
    }
    composition->setWidgets(widgets);
    const std::set<QUuid> picked{widgets[3]->id(), widgets[0]->id(), widgets[2]->id()};
    scene->setSelectedLayoutWidgetIds(picked);

    // Layout mode off wins over a selection.
    EXPECT_EQ(page->hint(), localized("WIDGET_COMMON_LIST_LAYOUT_MODE_INFO"));
    scene->setIsLayoutVisible(true);
    settings.activateComposition(QUuid(), std::nullopt);
    EXPECT_EQ(page->hint(), localized("WIDGET_COMMON_LIST_NO_COMPOSITION_INFO"));
    settings.setActiveCompositionId(composition->id());
    EXPECT_EQ(page->listedWidgets(), (QStringList{"Cue", "Logo", "Title"}));

    // Identifiers that left the composition are ignored.
    scene->setSelectedLayoutWidgetIds({QUuid::createUuid()});
    EXPECT_EQ(page->hint(), localized("WIDGET_COMMON_LIST_NONE_SELECTED_INFO"));
    scene->setSelectedLayoutWidgetIds({widgets[1]->id()});
    composition->setWidgets({widgets[0], widgets[2]});
    EXPECT_EQ(page->hint(), localized("WIDGET_COMMON_LIST_NONE_SELECTED_INFO"));
}

TEST_F(MainInspectorTest, EventsPageShownAnewStartsCollapsed) {
    events.insertEvent(AppEvent::make(AppEventSeverity::info, AppEventCategory::system,
                                      LocalizedStringResource::plain("EVENT_MESSAGE_SYSTEM_LAUNCH")));
    scene->setMainViewInspectorPage(MainInspectorPage::events);
    QTest::mouseClick(inspector->eventsView()->rows()[0], Qt::LeftButton);
    ASSERT_TRUE(inspector->eventsView()->expandedEvent().has_value());
    // For a person to look at: the events page with its filters.
    events.insertEvent(AppEvent::make(AppEventSeverity::warning, AppEventCategory::connection,
                                      LocalizedStringResource{"EVENT_LIST_TEST_MESSAGE", "%@", {QString("Cue <b>7</b> went late")}}));
    events.insertEvent(AppEvent::make(AppEventSeverity::error, AppEventCategory::recording,
                                      LocalizedStringResource::plain("EVENT_MESSAGE_RECORDING_NO_FRAMES")));
    QTest::qWait(50);
    const QString picture = QString::fromUtf8(KESTRIN_TEST_OUTPUT_DIR) + "/main-inspector-events.png";
    EXPECT_TRUE(inspector->grab().save(picture));
    scene->setMainViewInspectorPage(MainInspectorPage::adjustments);
    scene->setMainViewInspectorPage(MainInspectorPage::events);
    EXPECT_FALSE(inspector->eventsView()->expandedEvent().has_value());
    for (auto* row : inspector->eventsView()->rows()) EXPECT_FALSE(row->isExpanded());
}

} // namespace
} // namespace kestrin
