// The settings window driven as an operator would, through QTest over the
// coordinator's own models: it opens from the main window's menu on the
// general page, is made afresh at each opening and keeps its selection in
// the scene model, raises a confirmation for
// Delete and acts only when the operator confirms, and takes no edits while
// a recording runs.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/main/MainMenus.h"
#include "models/device/DeviceSettings.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/general/SettingsGeneral.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/FakeConnection.h"
#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Builds a full coordinator, scene model, document commands and main window for each test, and
// opens the settings window through the main window's own menu action. Tests then act by key, by
// click or by writing to the scene model, and check the document and the scene model afterwards.
// Confirmations follow one path: a command or a test puts an alert in the scene, the settings
// window shows it as a message box, and a press on one of its buttons clears the alert and may
// change the document. The helpers wait for windows and boxes, since these appear and close
// through the event loop.
class SettingsWindowTest : public test::DesktopHomeTest {
protected:
    // The order follows the dependencies: the settings are loaded before they are changed, and the
    // window comes last because it is built over the coordinator, the scene and the commands. A
    // window that never becomes active fails here, before a test can send it keys in vain.
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        // Past the introduction: the window opens on its working face.
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // Takes things down in the reverse order of SetUp, so nothing outlives what it was built over.
    // The coordinator is stopped first and given 20 ms of event handling, so that work still
    // queued can finish while it exists.
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }

    // Asks the coordinator each time instead of keeping a reference that could go stale.
    PortableSettings& document() const { return *coordinator_->portableSettings(); }

    // Waits until the window is exposed, so that clicks and positions are meaningful. Returns
    // null, with a failure recorded, if no window was made; a fatal check cannot be used in a
    // function that returns a value.
    SettingsHome* open() {
        window_->menus()->settingsAction()->trigger();
        auto* settings = window_->settingsWindow();
        EXPECT_NE(settings, nullptr);
        if (settings) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(settings));
        }
        return settings;
    }

    // Makes one fake connection per flag and returns them in list order, so made[1] is the
    // document's second connection. They share the name "Desk", and tests tell them apart by id.
    std::vector<std::shared_ptr<test::FakeConnection>> addConnections(std::vector<bool> enabled) {
        std::vector<std::shared_ptr<test::FakeConnection>> made;
        // In place of the new show's own connection, so the list holds just these.
        auto list = document().connections();
        list.clear();
        for (const bool on : enabled) {
            made.push_back(makeConnection<test::FakeConnection>(ConnectionKind::eos, on, "Desk"));
            list.push_back({made.back()});
        }
        // The list edited above is a copy, so the document sees nothing until it is set here.
        document().setConnections(list);
        return made;
    }

    std::vector<QUuid> connectionIds() const {
        std::vector<QUuid> ids;
        for (const auto& entry : document().connections()) ids.push_back(entry.id());
        return ids;
    }

    // Waits up to three seconds and then returns whatever box there is, which may be null. The
    // wait's own result is dropped, so callers have to check the pointer.
    QMessageBox* waitForAlert(SettingsHome& settings) const {
        test::spinUntil([&] { return settings.alertBox() && settings.alertBox()->isVisible(); }, 3000ms);
        return settings.alertBox();
    }

    // Finds the button by object name, so it works in any language. A failed check leaves this
    // helper but not the calling test. After the click it waits up to two seconds for the box to
    // close, so the caller can read the outcome.
    static void press(QMessageBox* box, const char* button) {
        ASSERT_NE(box, nullptr);
        auto* found = box->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        test::spinUntil([&] { return !box->isVisible(); }, 2000ms);
    }

    // The window's handle reads active while a window it is the parent of
    // has the focus, so wait for the application's own answer.
    static bool activate(QWidget& window) {
        window.activateWindow();
        return test::spinUntil([&] { return QApplication::activeWindow() == &window; });
    }

    // The row has to exist and be scrolled into view, as the click goes to the centre of its
    // rectangle in the viewport.
    static void clickRow(QListWidget& list, int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    // Declared before the commands that are built with it, so it outlives them.
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(SettingsWindowTest, OpensFromTheMainWindowOnTheGeneralPageAndReopensWhereLeft) {
    // The menus take their keys from the one table.
    const auto* menus = window_->menus();
    // Pairs actions with table entries, so a key changed in one place and not in the other fails
    // here whatever the platform's sequence is.
    const std::vector<std::pair<QAction*, AppShortcut>> keyed{
        {menus->settingsAction(), AppShortcut::settings}, {menus->newAction(), AppShortcut::new_},
        {menus->openAction(), AppShortcut::open},         {menus->saveAction(), AppShortcut::save},
        {menus->saveAsAction(), AppShortcut::saveAs},
    };
    for (const auto& [action, shortcut] : keyed) {
        EXPECT_EQ(action->shortcut(), AppShortcuts::keySequence(shortcut)) << action->objectName().toStdString();
    }
    // Goes to the main window, which SetUp has made active; the settings window does not exist
    // yet.
    QTest::keyClick(window_.get(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(test::spinUntil([&] { return window_->settingsWindow() && window_->settingsWindow()->isVisible(); }));
    SettingsHome& settings = *window_->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_EQ(settings.sidebar()->width(), 180);
    EXPECT_EQ(settings.sidebar()->currentRow(), 0);
    EXPECT_EQ(settings.sidebar()->item(0)->text(), localized("COMMON_SETTINGS_GENERAL_TITLE"));
    auto* general = qobject_cast<SettingsGeneralDetail*>(settings.detailColumn()->currentWidget());
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->currentEditor(), general->showEditor());
    EXPECT_EQ(settings.contentColumn()->currentWidget(), settings.pageViews(SettingsRootItem::general).content);

    // For a person to look at: the window on its first page.
    test::spinFor(50ms);
    // The picture is not compared with anything. This fails if it cannot be written.
    EXPECT_TRUE(settings.grab().save(QString::fromUtf8(KESTRIN_TEST_OUTPUT_DIR) + "/settings-general-show.png"));

    clickRow(*settings.sidebar(), 4);
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::recording);
    EXPECT_NE(settings.detailColumn()->currentWidget(), general);

    // The operator widens the page's list column by its handle.
    auto* columns = settings.findChild<QSplitter*>("settingsColumns");
    ASSERT_NE(columns, nullptr);
    const QList<int> initialColumns = columns->sizes();
    // A splitter's handle belongs to the widget after it, so handle 2 lies between the second and
    // the third column.
    QSplitterHandle* handle = columns->handle(2);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(8, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(8, 0));
    // Stops the test if the drag changed nothing, because comparing the reopened window with the
    // initial sizes would then prove nothing.
    ASSERT_NE(columns->sizes(), initialColumns);

    // Ctrl-W closes the window, which goes; the next opening makes it anew,
    // with its own columns as they first were and the selection the scene
    // model kept.
    ASSERT_TRUE(activate(settings));
    // Turns null when the window is destroyed, which is how the wait below tells a deleted window
    // from a hidden one. The settings reference must not be used after that.
    QPointer<SettingsHome> closed(&settings);
    QTest::keyClick(&settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(test::spinUntil([&] { return !closed; }));
    SettingsHome* again = open();
    ASSERT_NE(again, nullptr);
    // Row 4 was clicked in the window that is gone, so the new one can have it only from the scene
    // model.
    EXPECT_EQ(again->sidebar()->currentRow(), 4);
    auto* reopenedColumns = again->findChild<QSplitter*>("settingsColumns");
    ASSERT_NE(reopenedColumns, nullptr);
    // The widened column is not carried over, unlike the selected page.
    EXPECT_EQ(reopenedColumns->sizes(), initialColumns);

    // No page: both columns empty.
    scene_->setSettingsSidebarItem(std::nullopt);
    EXPECT_TRUE(again->sidebar()->selectedItems().isEmpty());
    // Goes through every page, since any of them could have been left in a column. A page without
    // one of the two views is skipped for that column.
    for (const auto item : SettingsItems::allRootItems) {
        const auto& views = again->pageViews(item);
        if (views.content) {
            EXPECT_NE(again->contentColumn()->currentWidget(), views.content);
        }
        if (views.detail) {
            EXPECT_NE(again->detailColumn()->currentWidget(), views.detail);
        }
    }
    // The detail column still has a current widget, one that belongs to no page, and is not left
    // without any.
    EXPECT_NE(again->detailColumn()->currentWidget(), nullptr);
}

TEST_F(SettingsWindowTest, DeleteAsksFirstAndRemovesTheSelectionItCapturedOnlyWhenConfirmed) {
    const auto made = addConnections({true, true, true});
    SettingsHome& settings = *open();
    scene_->setSettingsSidebarItem(SettingsRootItem::connections);
    // Given as the third and then the first, to show that the alert puts them back in list order.
    scene_->setSettingsConnectionsItems({{made[2]->id()}, {made[0]->id()}});
    settings.sidebar()->setFocus();

    QTest::keyClick(&settings, Qt::Key_Delete);
    QMessageBox* box = waitForAlert(settings);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    // In list order, whatever order the selection holds them in.
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{made[0]->id(), made[2]->id()}));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The text has to tell the operator how many connections would go, here two of three.
    EXPECT_TRUE(box->text().contains("2")) << box->text().toStdString();
    EXPECT_EQ(box->findChild<QPushButton*>("alertPrimaryButton")->text(), localized("COMMON_DELETE_BUTTON_TITLE"));
    // Cancelling keeps all three connections and clears the alert, so that the next Delete can
    // raise a new one.
    press(box, "alertCancelButton");
    EXPECT_EQ(connectionIds().size(), 3u);
    EXPECT_FALSE(scene_->isSettingsViewAlertPresented());
    EXPECT_FALSE(scene_->settingsViewAlert().has_value());

    QTest::keyClick(&settings, Qt::Key_Delete);
    box = waitForAlert(settings);
    // The selection moves on while the alert is up; the alert keeps its own.
    scene_->setSettingsConnectionsItems({{made[1]->id()}});
    press(box, "alertPrimaryButton");
    // The alert was raised for the first and third, and the second was selected afterwards. What
    // remains is the second; had the button read the current selection, the first and third would
    // remain instead.
    EXPECT_EQ(connectionIds(), (std::vector<QUuid>{made[1]->id()}));
    EXPECT_FALSE(scene_->isSettingsViewAlertPresented());
    // The page keeps its selection.
    EXPECT_EQ(scene_->settingsConnectionsItems().size(), 1u);

    // Nothing to delete on these pages, or with nothing selected.
    for (const auto page : {SettingsRootItem::general, SettingsRootItem::recording, SettingsRootItem::widgets,
                            SettingsRootItem::compositions}) {
        // The connection selected above is still in the scene, and must not be offered for
        // deletion while another page is shown.
        scene_->setSettingsSidebarItem(page);
        settings.deleteSelectedItems();
        EXPECT_FALSE(scene_->isSettingsViewAlertPresented()) << int(page);
    }
}

// An alert belongs to the composition that was active when it was raised, so a change of
// composition must not turn the operator's yes against another one.
TEST_F(SettingsWindowTest, AConfirmedWidgetDeletionActsOnTheCompositionItWasRaisedFor) {
    const auto shown = document().composition(document().addComposition(Resolution(1920, 1080)));
    const auto other = document().composition(document().addComposition(Resolution(1280, 720)));
    auto cue = test::TestTextWidget::make(true);
    auto clock = test::TestTextWidget::make(true);
    shown->setWidgets({cue, clock});
    document().setActiveCompositionId(shown->id());
    SettingsHome& settings = *open();
    scene_->setSettingsSidebarItem(SettingsRootItem::widgets);
    scene_->setSettingsWidgetsItems({{cue->id()}});
    // Raised while the first composition is active and one of its two widgets is selected.
    settings.deleteSelectedItems();
    QMessageBox* box = waitForAlert(settings);
    // A remote switch while the operator reads the alert.
    document().setActiveCompositionId(other->id());
    press(box, "alertPrimaryButton");
    // One of the two widgets has gone from the first composition, although the second is active by
    // now. Looking the id up in the active composition would have found nothing and left both.
    ASSERT_EQ(shown->widgets().size(), 1u);
    EXPECT_EQ(shown->widgets().front(), clock);
}

TEST_F(SettingsWindowTest, WhileARecordingRunsTheEditorsTakeNoInputAndDeleteDoesNothing) {
    const auto made = addConnections({true});
    SettingsHome& settings = *open();
    auto& view = coordinator_->recordingModel()->view();
    auto* general = qobject_cast<SettingsGeneralDetail*>(settings.detailColumn()->currentWidget());
    ASSERT_NE(general, nullptr);
    // The states are set directly on the view model, so no recording is made. Stopped comes last,
    // which shows that the editors take input again afterwards.
    for (const auto state : {RecordButtonState::starting, RecordButtonState::started, RecordButtonState::stopping,
                             RecordButtonState::stopped}) {
        view.setRecordingButtonState(state);
        const bool editable = state == RecordButtonState::stopped;
        EXPECT_EQ(general->showEditor()->nameField()->isEnabled(), editable) << int(state);
        // The operator can still move between pages and lists during a recording; it is the
        // editors that are locked.
        EXPECT_TRUE(settings.sidebar()->isEnabled());
        EXPECT_TRUE(settings.contentColumn()->isEnabled());
        scene_->setSettingsSidebarItem(SettingsRootItem::connections);
        scene_->setSettingsConnectionsItems({{made[0]->id()}});
        settings.deleteSelectedItems();
        // The same selection and command raise the alert in the stopped state and in none of the
        // other three.
        EXPECT_EQ(scene_->isSettingsViewAlertPresented(), editable) << int(state);
        // Dismisses the alert of the stopped turn. In the other turns there is none and this
        // changes nothing.
        scene_->setIsSettingsViewAlertPresented(false);
        // Back to the general page, whose name field the next turn reads.
        scene_->setSettingsSidebarItem(SettingsRootItem::general);
    }
}

// The widgets page's layout switch is off from the press of the record
// button until it is back at stopped.
TEST_F(SettingsWindowTest, TheWidgetsPagesLayoutSwitchWaitsForTheRecordButtonToStop) {
    const auto composition = document().composition(document().addComposition(Resolution(1920, 1080)));
    document().setActiveCompositionId(composition->id());
    SettingsHome& settings = *open();
    scene_->setSettingsSidebarItem(SettingsRootItem::widgets);
    auto* page = settings.contentColumn()->findChild<SettingsWidgets*>();
    ASSERT_NE(page, nullptr);
    // The switch is also off when no composition is active. Ruling that out here leaves the record
    // button's state as the one thing that varies.
    ASSERT_NE(document().activeComposition(), nullptr);
    auto& view = coordinator_->recordingModel()->view();
    for (const auto state : {RecordButtonState::starting, RecordButtonState::started, RecordButtonState::stopping,
                             RecordButtonState::stopped}) {
        view.setRecordingButtonState(state);
        EXPECT_EQ(page->layoutModeButton()->isEnabled(), state == RecordButtonState::stopped) << int(state);
    }
}

// A click under the sidebar's rows, or a Control-click on the page shown,
// keeps that page, with its list and editor, where a new operator might
// expect nothing to happen.
TEST_F(SettingsWindowTest, AClickBesideTheSidebarRowsKeepsThePageShown) {
    SettingsHome& settings = *open();
    scene_->setSettingsSidebarItem(SettingsRootItem::connections);
    QListWidget& sidebar = *settings.sidebar();
    const QRect last = sidebar.visualItemRect(sidebar.item(sidebar.count() - 1));
    // A point 40 pixels under the last row, in the empty part of the sidebar.
    const QPoint below(last.center().x(), last.bottom() + 40);
    // The click has to land inside the viewport, or it would miss the sidebar and the test would
    // pass without testing anything.
    ASSERT_LT(below.y(), sidebar.viewport()->height());
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_EQ(settings.contentColumn()->currentWidget(), settings.pageViews(SettingsRootItem::connections).content);
    EXPECT_EQ(settings.detailColumn()->currentWidget(), settings.pageViews(SettingsRootItem::connections).detail);
    // The page's enum value doubles as its row number. The row has to stay selected as well, or
    // the sidebar would no longer show which page is open.
    EXPECT_TRUE(sidebar.item(int(SettingsRootItem::connections))->isSelected());
    const QPoint shown = sidebar.visualItemRect(sidebar.item(int(SettingsRootItem::connections))).center();
    // In an item view a Control-click on a selected row can deselect it, which here would leave no
    // page.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, Qt::ControlModifier, shown);
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::connections);
    // Another row still changes the page.
    clickRow(sidebar, int(SettingsRootItem::actions));
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::actions);
}

// Each case's action button and what confirming or cancelling does.
TEST_F(SettingsWindowTest, AlertButtonsActOnTheDocumentWhenPressed) {
    const auto composition = document().composition(document().addComposition(Resolution(1920, 1080)));
    auto on = test::TestTextWidget::make(true);
    auto off = test::TestTextWidget::make(false);
    composition->setWidgets({on, off});
    document().setActiveCompositionId(composition->id());
    // The middle connection is the disabled one, so deleting the disabled connections must leave
    // the first and third.
    const auto connections = addConnections({true, false, true});
    SettingsHome& settings = *open();

    using Case = SettingsViewAlert::Case;
    // One alert to raise, the button to press and the effect to look for. The check runs after the
    // press and reads the live objects, which the lambdas capture by reference.
    struct Row {
        Case kind;
        const char* button;      // pressed
        const char* actionTitle; // the action button's text key
        std::function<void()> check;
    };
    // The rows share one document, so their order matters. Cancelling the disabling comes while
    // the first widget is still enabled; enabling and then disabling leaves both widgets off;
    // deleting the disabled ones therefore empties the composition. Likewise the disabled
    // connection goes before all connections do, and the compositions go last. A new row has to
    // fit the state left by the one above it.
    const std::vector<Row> rows{
        {Case::deleteAllDisabledConnections, "alertPrimaryButton", "COMMON_DELETE_BUTTON_TITLE",
         [&] { EXPECT_EQ(connectionIds(), (std::vector<QUuid>{connections[0]->id(), connections[2]->id()})); }},
        {Case::disableAllWidgets, "alertCancelButton", "COMMON_DISABLE_BUTTON_TITLE",
         [&] { EXPECT_TRUE(on->enabled()); }},
        {Case::enableAllWidgets, "alertPrimaryButton", "COMMON_ENABLE_BUTTON_TITLE",
         [&] { EXPECT_TRUE(on->enabled() && off->enabled()); }},
        {Case::disableAllWidgets, "alertPrimaryButton", "COMMON_DISABLE_BUTTON_TITLE",
         [&] { EXPECT_FALSE(on->enabled() || off->enabled()); }},
        {Case::deleteAllWidgets, "alertCancelButton", "COMMON_DELETE_BUTTON_TITLE",
         [&] { EXPECT_EQ(composition->widgets().size(), 2u); }},
        {Case::deleteAllDisabledWidgets, "alertPrimaryButton", "COMMON_DELETE_BUTTON_TITLE",
         [&] { EXPECT_TRUE(composition->widgets().empty()); }},
        {Case::deleteAllConnections, "alertPrimaryButton", "COMMON_DELETE_BUTTON_TITLE",
         [&] { EXPECT_TRUE(connectionIds().empty()); }},
        // Turned off already when the warning shows; cancel turns it on again.
        {Case::stopWhenStorageLow, "alertPrimaryButton", "COMMON_CONFIRM_BUTTON_TITLE",
         [&] { EXPECT_FALSE(document().recording().stopWhenLowStorage); }},
        {Case::stopWhenStorageLow, "alertCancelButton", "COMMON_CONFIRM_BUTTON_TITLE",
         [&] { EXPECT_TRUE(document().recording().stopWhenLowStorage); }},
        {Case::deleteAllCompositions, "alertPrimaryButton", "COMMON_DELETE_BUTTON_TITLE",
         [&] { EXPECT_TRUE(document().compositions().empty()); }},
    };
    for (const auto& row : rows) {
        // Adds the case's number to any failure in the loop, as the checks are the same for each
        // row.
        SCOPED_TRACE(static_cast<int>(row.kind));
        // Puts the setting in the state it has when this warning appears. Confirming leaves it off
        // and cancelling turns it back on, and since it is reset on each such turn, the two rows
        // do not depend on each other.
        if (row.kind == Case::stopWhenStorageLow) {
            Recording recording = document().recording();
            recording.stopWhenLowStorage = false;
            document().setRecording(recording);
        }
        // Raised straight in the scene model, without the command that would normally do so, so
        // the row tests the box and its buttons.
        scene_->setSettingsViewAlert(SettingsViewAlert::make(row.kind));
        QMessageBox* box = waitForAlert(settings);
        ASSERT_NE(box, nullptr);
        // A second alert of the same kind supplies the expected texts, so the wording is not
        // repeated here.
        const auto alert = SettingsViewAlert::make(row.kind);
        EXPECT_EQ(box->text(), alert.title().resolved());
        EXPECT_EQ(box->informativeText(), alert.message().resolved());
        EXPECT_EQ(box->findChild<QPushButton*>("alertPrimaryButton")->text(), localized(row.actionTitle));
        EXPECT_EQ(box->findChild<QPushButton*>("alertCancelButton")->text(), localized("COMMON_CANCEL_BUTTON_TITLE"));
        press(box, row.button);
        EXPECT_FALSE(scene_->settingsViewAlert().has_value());
        row.check();
    }
}

// Two windows report to one value, the active display. The settings window may take back its own
// report when it loses the focus, but must not wipe out one the main window has made in the
// meantime.
TEST_F(SettingsWindowTest, AnInactiveSettingsWindowLeavesThePreviewReportedByTheMainWindow) {
    SettingsHome& settings = *open();
    ASSERT_TRUE(activate(settings));
    ASSERT_TRUE(activate(*window_));
    EXPECT_EQ(coordinator_->activeDisplay(), AppCoordinator::Display::preview);
    ASSERT_TRUE(activate(settings));
    EXPECT_EQ(coordinator_->activeDisplay(), AppCoordinator::Display::settings);

    // Another window takes the focus after the main window reported itself.
    QWidget elsewhere;
    // A window that reports no display, so what changes when it takes the focus comes from the
    // settings window losing it.
    elsewhere.show();
    // Set by hand while the settings window still has the focus, to get the order in which the
    // main window's report comes before the settings window's loss of focus.
    coordinator_->setActiveDisplay(AppCoordinator::Display::preview);
    ASSERT_TRUE(activate(elsewhere));
    EXPECT_EQ(coordinator_->activeDisplay(), AppCoordinator::Display::preview);
    // And without that report, the settings window withdraws its own.
    ASSERT_TRUE(activate(settings));
    ASSERT_TRUE(activate(elsewhere));
    // The value still read settings this time, so it is cleared. In the round before it read
    // preview and was left alone.
    EXPECT_EQ(coordinator_->activeDisplay(), std::nullopt);
}

// Through the coordinator's wiring: what the general page writes reaches the
// recording model and, after the device name's quiet time, the document.
TEST_F(SettingsWindowTest, GeneralPageEditsReachTheRunningModels) {
    SettingsHome& settings = *open();
    auto* general = qobject_cast<SettingsGeneralDetail*>(settings.detailColumn()->currentWidget());
    ASSERT_NE(general, nullptr);
    general->showEditor()->nameField()->setFocus();
    // The new show's own name is typed over.
    general->showEditor()->nameField()->selectAll();
    QTest::keyClicks(general->showEditor()->nameField(), "Gala");
    // Read without a wait: the show name has to reach the recording model with the keystrokes.
    EXPECT_EQ(coordinator_->recordingModel()->recordingSettings().showName, "Gala");

    // Changes the general page's item through the scene, so that the device editor is the one
    // shown and its field can take the focus.
    scene_->setSettingsGeneralItem(SettingsGeneralItem::device);
    auto* field = general->deviceEditor()->nameField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "Booth A");
    // Unlike the show name, the device name is held back until typing has paused, so the document
    // has to be polled for it.
    EXPECT_TRUE(test::spinUntil([&] { return document().deviceInfo().name == "Booth A"; }));
    EXPECT_EQ(document().deviceName(), "Booth A");
}

} // namespace
} // namespace kestrin
