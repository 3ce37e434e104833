// The connections page of the settings window, driven through the main
// window and the coordinator's own document: the list follows the document's
// order and outside edits, its selection is the scene view model's, the add
// menu and the found consoles make connections through the document, select
// them and save, and every delete waits for the window's confirmation.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "families/eos/model/EosTexts.h"
#include "families/eos/views/EosConsolesList.h"
#include "families/eos/views/EosConnectionEditor.h"
#include "families/eos/views/EosConsolesMenu.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/connections/ConnectionEditorRows.h"
#include "models/network/services/NetworkService.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "views/main/MainMenus.h"
#include "models/device/DeviceSettings.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsListItem.h"
#include "views/settings/connections/ConnectionsDiscovery.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/FoundDevicesViews.h"
#include "views/settings/connections/SettingsConnections.h"

#include "views/forms/Stepper.h"

#include "support/FakeConnection.h"
#include "support/Fixtures.h"
#include "support/LeadingPicture.h"
#include "support/ScriptedFilePicker.h"
#include "support/SecondaryClicks.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Puts a main window over a fresh coordinator for each test, opens the settings window through the
// main window's menu, and works the connections page with clicks, triggered actions and direct
// edits of the document. Results are read from the document's entries, the scene's selection and
// alert, the list and detail widgets, and the show saved on disk. Found devices come from a
// discovery service listening on loopback or from a family registered for one test. What crosses
// the event loop, a socket or a file is polled under a time limit.
class SettingsConnectionsTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        // Must come before the onboarding step below, which works on the loaded device settings.
        coordinator_->loadDeviceSettings();
        // Past the introduction: the window opens on its working face.
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        // Built last, over the coordinator, the scene and the commands, and so the first of them
        // to be taken down.
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The new show's own connection goes, so the list holds only a test's.
        document().setConnections({});
    }
    void TearDown() override {
        // Set only in tests that called answerAsConsole. It was given a pointer to the
        // coordinator's network model, so it stops while that model still exists.
        if (discovery_) discovery_->stop();
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        // Gives queued events a turn after the stop, while the coordinator is still there to
        // receive them.
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }

    PortableSettings& document() const { return *coordinator_->portableSettings(); }

    // The window on its connections page.
    SettingsHome& open() {
        // Set before the window is opened, so the settings come up on the connections page and no
        // test has to navigate.
        scene_->setSettingsSidebarItem(SettingsRootItem::connections);
        window_->menus()->settingsAction()->trigger();
        SettingsHome* settings = window_->settingsWindow();
        // An ASSERT macro returns without a value, which a function returning a reference cannot
        // do, so these checks are EXPECT.
        EXPECT_NE(settings, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(settings));
        return *settings;
    }
    // Relies on the content view of this sidebar item being a SettingsConnections; the cast's
    // result is used as it is.
    SettingsConnections& page(SettingsHome& settings) const {
        return *qobject_cast<SettingsConnections*>(settings.pageViews(SettingsRootItem::connections).content);
    }
    SettingsConnectionsDetail& detail(SettingsHome& settings) const {
        return *qobject_cast<SettingsConnectionsDetail*>(settings.pageViews(SettingsRootItem::connections).detail);
    }

    // Returns null when the document refuses the kind, for example at its limit. The name is set
    // only on a connection that was made.
    std::shared_ptr<Connection> add(ConnectionKind kind, const QString& name) {
        auto connection = document().addConnection(kind);
        if (connection) connection->info().setName(name);
        return connection;
    }

    // Names in stored order, the counterpart of rowNames: comparing the two tells whether the list
    // mirrors the document.
    std::vector<QString> documentNames() const {
        std::vector<QString> names;
        for (const auto& entry : document().connections()) names.push_back(entry.connection->info().name());
        return names;
    }
    // Asks each row's widget for its name, so the result is what the list holds and not what the
    // document says.
    static std::vector<QString> rowNames(const SettingsConnections& list) {
        std::vector<QString> names;
        for (int i = 0; i < list.list()->count(); ++i) names.push_back(list.rowItem(i)->name());
        return names;
    }
    std::set<QUuid> selectedIds() const { return scene_->selectedSettingsConnectionIds(); }
    // Replaces the whole selection through the scene, past the list widget, as a choice made
    // elsewhere in the application would. The order of the ids is lost in the set.
    void select(std::initializer_list<QUuid> ids) {
        std::set<SettingsConnectionsItem> items;
        for (const auto& id : ids) items.insert(SettingsConnectionsItem::connection(id));
        scene_->setSettingsConnectionsItems(std::move(items));
    }

    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. Without modifiers it replaces the selection; with Ctrl it adds the row.
    static void clickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
    }
    // Searches the menu's own actions by object name and does not descend into submenus. Returns
    // null when there is no match, which callers use to wait for an entry to appear.
    static QAction* menuAction(QMenu& menu, const char* name) {
        for (QAction* action : menu.actions())
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }
    // Returns the box even when the three seconds run out, so the result may be null or still
    // hidden; press and the callers check for null.
    QMessageBox* waitForAlert(SettingsHome& settings) const {
        test::spinUntil([&] { return settings.alertBox() && settings.alertBox()->isVisible(); }, 3000ms);
        return settings.alertBox();
    }
    // Clicks the button found by object name and waits for the box to close. The assertions end
    // only this helper, so a test goes on after a missing button and fails at its own next check.
    static void press(QMessageBox* box, const char* button) {
        ASSERT_NE(box, nullptr);
        auto* found = box->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        test::spinUntil([&] { return !box->isVisible(); }, 2000ms);
    }

    // The saved show, as the next start reads it, once it holds the id.
    bool savedShowHolds(const QUuid& id) const {
        // Saving may lag behind the change, so the file is tried again for up to five seconds.
        return test::spinUntil(
            [&] {
                // Loads a separate object from the support directory on each try, so the document
                // in memory cannot satisfy the check. A show that does not load counts as not
                // saved yet and is tried again.
                const auto saved = PortableSettings::loadShared(document().supportDirectory());
                if (!saved) return false;
                for (const auto& entry : saved->connections())
                    if (entry.id() == id) return true;
                return false;
            },
            5000ms);
    }

    // The application's Eos discovery, listening on loopback, hears one
    // console answer.
    void answerAsConsole(const std::string& name) {
        // Sets up the service in a fixed order: ports, place in the network model, interfaces,
        // start. Only then is the reply sent. Its assertions leave just this function, so callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        NetworkModel& network = *coordinator_->networkModel();
        EosDiscoveryServiceLive::Settings timing;
        // Both ports are picked free at run time, and the reply port is kept because the datagram
        // is sent to it below.
        timing.requestPort = test::freeUdpPort();
        timing.replyPort = test::freeUdpPort();
        timing.heartbeat = 30ms;
        discovery_ = EosDiscoveryServiceLive::make(timing);
        discovery_->setConditions({[] { return false; }, [] { return true; }});
        // In place of the application's own, as the coordinator provides it.
        network.provide(discovery_);
        NetworkInterface loopback;
        loopback.name = "lo";
        loopback.displayName = "lo";
        loopback.family = NetworkInterface::Family::ipv4;
        loopback.address = "127.0.0.1";
        loopback.netmask = "255.0.0.0";
        loopback.broadcastAddress = "127.255.255.255";
        network.setInterfaces({loopback});
        discovery_->setNetworkModel(&network);
        discovery_->start();
        // A UDP datagram sent to a port nobody listens on is lost, not queued, so the reply must
        // wait for the server. The list is checked for being empty before its first entry is read.
        ASSERT_TRUE(test::spinUntil([&] {
            const auto& pairs = discovery_->discoveryInterfaces();
            return !pairs.empty() && pairs.front().server->isListening();
        }));
        // The second argument is the name the menus and lists show. The message carries no
        // address, so the one shown beside the name has to come from the way the datagram arrived.
        const OSCMessage reply{"/etc/discovery/reply",
                               {OSCArgument(std::int32_t(7)), OSCArgument(name),
                                OSCArgument(std::int32_t(1)), OSCArgument(std::string("3.2.1"))}};
        test::sendDatagram(timing.replyPort, encodeOSCPacket(OSCPacket(reply)));
        // The datagram is handled by the event loop, so the console is awaited, not expected at
        // once.
        ASSERT_TRUE(test::spinUntil([&] { return discovery_->discoveredConsoles().size() == 1; }));
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    // Handed to the commands, so it is declared before them and outlives them.
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
    // Shared with the network model through provide. The fixture keeps its own hold so that
    // TearDown can stop the service.
    std::shared_ptr<EosDiscoveryServiceLive> discovery_;
};

TEST_F(SettingsConnectionsTest, RowsFollowTheDocumentsOrderItsSortsAndOutsideEdits) {
    add(ConnectionKind::eos, "Eos 10");
    add(ConnectionKind::midi, "Eos 2");
    add(ConnectionKind::customOSC, "Booth");
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    // Stored order, not grouped by kind nor sorted.
    EXPECT_EQ(rowNames(list), documentNames());
    EXPECT_EQ(rowNames(list), (std::vector<QString>{"Eos 10", "Eos 2", "Booth"}));

    // The sort rewrites the document's order, not only the view, which is why the document is read
    // first and the rows are then compared with it.
    QTest::mouseClick(list.sortAscendingButton(), Qt::LeftButton);
    // Digits are compared as numbers: 2 comes before 10. A plain comparison of characters would
    // put Eos 10 ahead of Eos 2, because 1 sorts before 2.
    EXPECT_EQ(documentNames(), (std::vector<QString>{"Booth", "Eos 2", "Eos 10"}));
    EXPECT_EQ(rowNames(list), documentNames());
    QTest::mouseClick(list.sortDescendingButton(), Qt::LeftButton);
    EXPECT_EQ(rowNames(list), (std::vector<QString>{"Eos 10", "Eos 2", "Booth"}));

    // A rename from elsewhere (a console, another editor) shows at once, as
    // text and never as markup.
    const QString markup = QStringLiteral("<b>Desk</b> &amp; <img src=/etc/passwd>");
    // After the descending sort, entry 1 is the MIDI connection. Its kind must stay as it is while
    // the name changes, which the last check on this row confirms.
    document().connections()[1].connection->info().setName(markup);
    ConnectionsListItem* row = list.rowItem(1);
    EXPECT_EQ(row->name(), markup);
    EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->shownKind(), ConnectionKind::midi);

    // The status capsule: one bar, or two when the control link differs.
    auto& info = document().connections()[0].connection->info();
    info.setStatus(ConnectionStatus::connected());
    info.setControlStatus(ConnectionStatus::connected());
    // Equal statuses leave the lower colour empty, which stands for one bar. Changing the controls
    // status alone then fills it in.
    EXPECT_FALSE(list.rowItem(0)->statusBar()->lowerColor().has_value());
    info.setControlStatus(ConnectionStatus::disconnected());
    // Has to hold before the next line reads the optional's value.
    ASSERT_TRUE(list.rowItem(0)->statusBar()->lowerColor().has_value());
    EXPECT_NE(list.rowItem(0)->statusBar()->upperColor(), *list.rowItem(0)->statusBar()->lowerColor());
}

TEST_F(SettingsConnectionsTest, SelectionIsTheSceneModelsBothWaysAndTheDetailShowsIt) {
    const auto a = add(ConnectionKind::eos, "A");
    const auto b = add(ConnectionKind::midi, "B");
    // Of a kind with small print, whether or not its family is built here.
    const auto c = makeConnection<test::FakeConnection>(ConnectionKind::otp, true, "C");
    // Works on a copy of the entries and puts the whole list back, because the fake is a
    // ready-made object and addConnection would make one of its own.
    auto listed = document().connections();
    listed.push_back({c});
    document().setConnections(listed);
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    SettingsConnectionsDetail& pane = detail(settings);
    // Nothing is selected yet, so the pane shows its hint and both buttons are off.
    EXPECT_EQ(pane.currentPane(), pane.noneLabel());
    EXPECT_FALSE(pane.deleteButton()->isEnabled());
    EXPECT_FALSE(pane.duplicateButton()->isEnabled());

    clickRow(*list.list(), 0);
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{a->id()}));
    ASSERT_NE(pane.editor(), nullptr);
    EXPECT_EQ(pane.editor()->connectionId(), a->id());
    EXPECT_EQ(pane.titleLabel()->text(), title(ConnectionKind::eos).resolved());
    EXPECT_TRUE(pane.deleteButton()->isEnabled());

    // Ctrl adds the second row to the first. With two selected the pane trades the editor for a
    // count.
    clickRow(*list.list(), 1, Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{a->id(), b->id()}));
    EXPECT_EQ(pane.currentPane(), pane.countLabel());
    EXPECT_EQ(pane.countLabel()->text(), Texts::connectionCommonListSelectedCountInfo(2).resolved());

    // Chosen elsewhere (the add menu, a jump): the list follows.
    select({c->id()});
    ASSERT_EQ(list.list()->selectedItems().size(), 1);
    // Each list item carries its connection's id under Qt::UserRole, which ties a row to the
    // scene's selection.
    EXPECT_EQ(list.list()->selectedItems().front()->data(Qt::UserRole).toUuid(), c->id());
    // The running id belongs to the object and the plain id to the stored connection. The editor
    // reports the running one, which shows which object it is bound to.
    const QUuid shown = pane.editor()->shownRunningId();
    EXPECT_EQ(shown, c->info().runningId());
    // The kind's small print sits under the form.
    auto* note = pane.editor()->findChild<ConnectionSmallprintInfo*>();
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), smallPrint(ConnectionKind::otp)->resolved());

    // A new object under the same id (a show read again) is a new editor.
    auto replacement = makeConnection<test::FakeConnection>(ConnectionKind::otp, true, "C again");
    // With C's id the replacement leaves the selection untouched, so only the running id can tell
    // the pane that the object has changed.
    replacement->setId(c->id());
    auto entries = document().connections();
    // Entry 2 is C, added after A and B.
    entries[2] = {replacement};
    document().setConnections(entries);
    EXPECT_EQ(pane.editor()->shownRunningId(), replacement->info().runningId());
    // Removed: the main window drops it from the selection, and the hint shows.
    document().setConnections({entries[0], entries[1]});
    EXPECT_EQ(list.list()->count(), 2);
    EXPECT_EQ(pane.currentPane(), pane.noneLabel());
    EXPECT_TRUE(pane.titleLabel()->text().isEmpty());
    // An id that names no connection is an empty editor, not a failure.
    SettingsContext context{*coordinator_, *scene_, document(), coordinator_->recordingModel(), nullptr};
    // Built directly with the id that was just removed, so its lookup finds no connection.
    SettingsConnectionsDetailEditor nothing(context, c->id());
    EXPECT_TRUE(nothing.shownRunningId().isNull());
    EXPECT_TRUE(nothing.title().isEmpty());
    EXPECT_EQ(nothing.findChild<ConnectionSmallprintInfo*>(), nullptr);
}

// The row's bar follows what the network model writes: an Eos connection the
// operator disables reads disabled on both links, so its bar is one grey bar
// whatever the controls link showed before.
TEST_F(SettingsConnectionsTest, ADisabledEosConnectionShowsOneGreyBarWhateverItsControlsLinkShowedBefore) {
    // The test needs the Eos type itself for the hostname, and the cast gives null if the
    // connection was not made or is of another type.
    const auto eos = std::dynamic_pointer_cast<EosConnection>(add(ConnectionKind::eos, "Desk"));
    ASSERT_TRUE(eos);
    eos->setHostname(QStringLiteral("127.0.0.1"));
    // The statuses are written by the running network model; without this start the controls link
    // would never reach the state awaited below.
    coordinator_->networkModel()->start();
    // No console answers: the controls link reads disconnected.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto control = eos->info().controlStatus();
        return control && control->statusCase() == ConnectionStatus::Case::disconnected;
    }, 5000ms));
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    clickRow(*list.list(), 0);
    ASSERT_NE(detail(settings).editor(), nullptr);
    // The editor hands out its form as a general widget. The cast reaches the Eos form, whose
    // toggle the operator would click.
    auto* editor = qobject_cast<EosConnectionEditor*>(detail(settings).editor()->form());
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    ASSERT_FALSE(eos->enabled());
    // The enabled flag changes with the click, while the status follows later from the network
    // model and is polled.
    ASSERT_TRUE(test::spinUntil([&] { return eos->info().status() == ConnectionStatus::disabled(); }, 3000ms));
    // Leaves time for a late write from the controls link, which would otherwise come after the
    // check and go unnoticed.
    test::spinFor(100ms);
    EXPECT_EQ(eos->info().controlStatus(), ConnectionStatus::disabled());
    const ConnectionStatusBar& bar = *list.rowItem(0)->statusBar();
    EXPECT_EQ(bar.upperColor(), ConnectionStatusStyle::color(ConnectionStatus::disabled()));
    // The streamed text is evaluated only when the check fails, that is, when there is a lower
    // colour to name. On success the empty optional is not read.
    EXPECT_FALSE(bar.lowerColor()) << "a second bar in " << bar.lowerColor()->name().toStdString();
}

TEST_F(SettingsConnectionsTest, AddMenuMakesTheConnectionSelectsOnlyItAndSaves) {
    const auto a = add(ConnectionKind::eos, "A");
    const auto b = add(ConnectionKind::midi, "B");
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    // Two connections are selected beforehand, so that the selection can be seen to shrink to the
    // new one.
    select({a->id(), b->id()});
    AddConnectionMenu& menu = *list.addButton()->addMenu();

    // Every registered kind once, in its category's section.
    std::vector<ConnectionKind> offered;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) offered.push_back(*connectionKindFromRawValue(action->data().toInt()));
    // The menu goes by category and the registry by its own order, so both lists are sorted before
    // they are compared. A kind offered twice makes the lengths differ and fails too.
    auto registered = ConnectionTypeRegistry::registeredKinds();
    std::sort(offered.begin(), offered.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(offered, registered);

    // The same action is looked at again when the limit is reached, so it has to follow the
    // document without the menu being rebuilt.
    QAction* eos = menu.action(ConnectionKind::eos);
    ASSERT_NE(eos, nullptr);
    eos->trigger();
    ASSERT_EQ(document().connections().size(), 3u);
    // Refers into the document's own entries, so it is used only up to the next added connection.
    // The same goes for such references in the tests below.
    const auto& made = document().connections().back().connection;
    EXPECT_EQ(made->kind(), ConnectionKind::eos);
    EXPECT_TRUE(made->enabled());
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{made->id()}));
    ASSERT_EQ(list.list()->selectedItems().size(), 1);
    // Row 2, after A and B: a new connection goes to the end.
    EXPECT_EQ(list.list()->row(list.list()->selectedItems().front()), 2);
    ASSERT_NE(detail(settings).editor(), nullptr);
    EXPECT_EQ(detail(settings).editor()->connectionId(), made->id());
    EXPECT_TRUE(savedShowHolds(made->id()));

    // At ten of a kind only that kind's item is refused, in advance.
    while (document().canAddConnection(ConnectionKind::eos)) ASSERT_TRUE(document().addConnection(ConnectionKind::eos));
    EXPECT_FALSE(eos->isEnabled());
    EXPECT_TRUE(menu.action(ConnectionKind::midi)->isEnabled());
    const auto before = document().connections().size();
    // The direct call is refused as well and returns an empty optional, so the limit does not rest
    // on the disabled item alone.
    EXPECT_FALSE(menu.add(ConnectionKind::eos).has_value());
    // Nor does a copy get past the limit.
    EXPECT_TRUE(document().duplicateConnections({a->id()}).empty());
    EXPECT_EQ(document().connections().size(), before);

    // A show of a hundred (a stored one may hold them): every item is refused.
    auto full = document().connections();
    while (full.size() < 100) full.push_back({makeConnection<test::FakeConnection>(ConnectionKind::sts, true, "S")});
    // Ten Eos connections and one MIDI are already there, so 89 fakes make up the hundred. That
    // many of one kind is more than addConnection would allow, hence the whole list is set at
    // once.
    document().setConnections(full);
    for (const auto kind : registered) EXPECT_FALSE(menu.action(kind)->isEnabled()) << caseName(kind);
}

TEST_F(SettingsConnectionsTest, RowMenuDeletesOnlyThroughTheWindowsAlertAndTargetsTheSelectionItWasOpenedOn) {
    const auto a = add(ConnectionKind::eos, "A");
    const auto b = add(ConnectionKind::midi, "B");
    const auto c = add(ConnectionKind::customOSC, "C");
    const auto d = add(ConnectionKind::disguise, "D");
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    // Given as C, A, B on purpose: the alert further down must list them in row order. D, in row
    // 3, stays outside.
    select({c->id(), a->id(), b->id()});

    // Opened on a row outside the selection: that row alone, while the
    // duplicate help still counts the selection.
    std::unique_ptr<QMenu> outside(list.makeRowMenu(3));
    EXPECT_EQ(menuAction(*outside, "rowDuplicateAction")->toolTip(),
              Texts::connectionCommonListDuplicateSomeButtonHelp(3).resolved());
    // Triggering Delete only puts an alert on the scene. The ids to delete are fixed in it, and
    // the document is not changed until the box is answered.
    menuAction(*outside, "rowDeleteAction")->trigger();
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{d->id()}));
    QMessageBox* one = waitForAlert(settings);
    ASSERT_NE(one, nullptr);
    // One connection is counted in the singular.
    EXPECT_EQ(one->text(), QStringLiteral("Delete 1 connection?"));
    EXPECT_EQ(one->informativeText(), QStringLiteral("The selected connection will be deleted. This cannot be undone."));
    press(one, "alertCancelButton");
    // Cancel leaves the four connections in place.
    EXPECT_EQ(document().connections().size(), 4u);

    // Opened on a selected row: the whole selection, in list order.
    std::unique_ptr<QMenu> inside(list.makeRowMenu(1));
    menuAction(*inside, "rowDeleteAction")->trigger();
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->kind, SettingsViewAlert::Case::deleteConnections);
    // A, B, C is the list's order, not the order in which they were selected.
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{a->id(), b->id(), c->id()}));
    // The count is still four while the question is open, so nothing is deleted ahead of the
    // answer.
    EXPECT_EQ(document().connections().size(), 4u);
    QMessageBox* three = waitForAlert(settings);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->text(), QStringLiteral("Delete 3 connections?"));
    EXPECT_EQ(three->informativeText(),
              QStringLiteral("The 3 selected connections will be deleted. This cannot be undone."));
    press(three, "alertPrimaryButton");
    // A fatal check, because the next line reads entry 0.
    ASSERT_EQ(document().connections().size(), 1u);
    EXPECT_EQ(document().connections()[0].id(), d->id());
    EXPECT_EQ(rowNames(list), (std::vector<QString>{"D"}));

    // The detail's trash button raises the same confirmation.
    select({d->id()});
    QTest::mouseClick(detail(settings).deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    // The same alert as from the row menu, now filled from the selection, as the button belongs to
    // no row.
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{d->id()}));
    press(waitForAlert(settings), "alertCancelButton");
    EXPECT_EQ(document().connections().size(), 1u);
    // And so does the window's Delete command.
    settings.deleteAction()->trigger();
    press(waitForAlert(settings), "alertPrimaryButton");
    // Confirmed from the window's command, the last connection goes, and an empty document gives
    // an empty list.
    EXPECT_TRUE(document().connections().empty());
    EXPECT_EQ(list.list()->count(), 0);
}

// A right-click on the list's viewport, through the window: the menu opens
// on the row and the selection, the detail and the help keep the three.
TEST_F(SettingsConnectionsTest, ARightClickOnAnUnselectedRowOpensItsMenuAndKeepsTheSelection) {
    const auto a = add(ConnectionKind::eos, "A");
    const auto b = add(ConnectionKind::midi, "B");
    const auto c = add(ConnectionKind::customOSC, "C");
    const auto d = add(ConnectionKind::disguise, "D");
    SettingsHome& settings = open();
    QListWidget& rows = *page(settings).list();
    // Builds the selection with real clicks, so the list, the scene and the detail agree on three
    // before the right-click comes.
    clickRow(rows, 0);
    clickRow(rows, 1, Qt::ControlModifier);
    clickRow(rows, 2, Qt::ControlModifier);
    ASSERT_EQ(selectedIds(), (std::set<QUuid>{a->id(), b->id(), c->id()}));

    // The callback runs with the menu the click opened. The returned flag is asserted afterwards,
    // because without a menu none of the checks inside would have run and the test would pass
    // unnoticed.
    bool opened = test::secondaryClick(rows, rows.model()->index(3, 0), [&](QMenu& menu) {
        EXPECT_EQ(menu.objectName(), QStringLiteral("settingsConnectionsRowMenu"));
        EXPECT_EQ(selectedIds(), (std::set<QUuid>{a->id(), b->id(), c->id()}));
        EXPECT_EQ(rows.selectedItems().size(), 3);
        EXPECT_EQ(detail(settings).countLabel()->text(), Texts::connectionCommonListSelectedCountInfo(3).resolved());
        QAction* duplicate = test::menuItem(menu, "rowDuplicateAction");
        // Inside the callback a fatal failure ends only the callback, not the test.
        ASSERT_NE(duplicate, nullptr);
        EXPECT_EQ(duplicate->toolTip(), Texts::connectionCommonListDuplicateSomeButtonHelp(3).resolved());
        // Triggered from the open menu, so the target is the row under the pointer and not the
        // selection checked above.
        test::menuItem(menu, "rowDeleteAction")->trigger();
    });
    ASSERT_TRUE(opened);
    // Delete takes the clicked row alone.
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{d->id()}));
    press(waitForAlert(settings), "alertCancelButton");
    // Cancelling changes neither the document nor the selection.
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{a->id(), b->id(), c->id()}));

    // On a selected row: the whole selection, still three.
    opened = test::secondaryClick(rows, rows.model()->index(1, 0), [&](QMenu& menu) {
        EXPECT_EQ(selectedIds(), (std::set<QUuid>{a->id(), b->id(), c->id()}));
        test::menuItem(menu, "rowDeleteAction")->trigger();
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    // The clicked row, B, is part of the selection, so the alert takes the three, in list order.
    EXPECT_EQ(scene_->settingsViewAlert()->ids, (std::vector<QUuid>{a->id(), b->id(), c->id()}));
    press(waitForAlert(settings), "alertCancelButton");
    EXPECT_EQ(document().connections().size(), 4u);
}

TEST_F(SettingsConnectionsTest, DuplicateMakesCopiesWithNewIdsAndSelectsExactlyThem) {
    const auto a = add(ConnectionKind::eos, "A");
    const auto b = add(ConnectionKind::midi, "B");
    const auto c = add(ConnectionKind::customOSC, "C");
    SettingsHome& settings = open();
    settings.activateWindow();
    // Qt delivers a window's shortcuts only while that window is active, so the key press below
    // has to wait for this.
    ASSERT_TRUE(test::spinUntil([&] { return QApplication::activeWindow() == &settings; }));
    QListWidget& rows = *page(settings).list();
    // Rows 0 and 2 leave a gap, so a copy of B would show that the command took a range instead of
    // the selection.
    clickRow(rows, 0);
    clickRow(rows, 2, Qt::ControlModifier);
    ASSERT_EQ(selectedIds(), (std::set<QUuid>{a->id(), c->id()}));
    // Ctrl+D in the window, the list keeping the focus: the detail's duplicate button.
    QTest::keyClick(&settings, Qt::Key_D, Qt::ControlModifier);
    // A button's shortcut shows its press before it clicks.
    ASSERT_TRUE(test::spinUntil([&] { return document().connections().size() == 5u; }));
    // Copies go to the end in the order of their originals: A's lands at index 3 and C's at 4.
    const auto& copyA = document().connections()[3].connection;
    const auto& copyC = document().connections()[4].connection;
    EXPECT_EQ(copyA->info().name(), "A");
    EXPECT_EQ(copyC->info().name(), "C");
    EXPECT_NE(copyA->id(), a->id());
    EXPECT_NE(copyC->id(), c->id());
    // The originals are no longer selected.
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{copyA->id(), copyC->id()}));

    // From the row menu of a row outside the selection: only that row.
    std::unique_ptr<QMenu> menu(page(settings).makeRowMenu(1));
    // Row 1 is B, which is outside the selection now held by the two copies, so a single
    // connection is added, at index 5.
    menuAction(*menu, "rowDuplicateAction")->trigger();
    ASSERT_EQ(document().connections().size(), 6u);
    const auto& copyB = document().connections()[5].connection;
    EXPECT_EQ(copyB->kind(), ConnectionKind::midi);
    EXPECT_NE(copyB->id(), b->id());
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{copyB->id()}));
    EXPECT_TRUE(savedShowHolds(copyB->id()));
}

TEST_F(SettingsConnectionsTest, WhileRecordingOnlyTheToolbarAndRowMenuAreDisabled) {
    add(ConnectionKind::eos, "A");
    SettingsHome& settings = open();
    SettingsConnections& list = page(settings);
    auto& view = coordinator_->recordingModel()->view();
    // The page is locked from the moment a recording starts up until it has wound down, not only
    // while it runs.
    for (const auto state : {RecordButtonState::starting, RecordButtonState::started, RecordButtonState::stopping}) {
        view.setRecordingButtonState(state);
        // The element type is written out so that controls of different classes can share one
        // list.
        for (QWidget* control : std::initializer_list<QWidget*>{list.sortAscendingButton(), list.sortDescendingButton(),
                                                               list.addDiscoveredButton(), list.addButton()})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        // Built again in each state. Here the menu as a whole is disabled, so its single actions
        // need no check.
        std::unique_ptr<QMenu> menu(list.makeRowMenu(0));
        EXPECT_FALSE(menu->isEnabled());
        // The rows themselves still take a drag.
        EXPECT_TRUE(list.list()->isEnabled());
        EXPECT_TRUE(list.list()->dragEnabled());
    }
    // Back at stopped, the button recovers by itself; the row menu is made afresh.
    view.setRecordingButtonState(RecordButtonState::stopped);
    EXPECT_TRUE(list.addButton()->isEnabled());
    std::unique_ptr<QMenu> menu(list.makeRowMenu(0));
    EXPECT_TRUE(menu->isEnabled());
}

// A console answering the discovery on this host: the found devices menu of
// the list's toolbar turns it into a connection as the add menu would.
TEST_F(SettingsConnectionsTest, AFoundConsoleFromTheToolbarsFoundDevicesMenuBecomesASelectedSavedConnection) {
    // The console is known before the settings window is opened, so the page has to pick up what
    // was found earlier. The macro stops the test when the helper failed.
    ASSERT_NO_FATAL_FAILURE(answerAsConsole("<b>Booth</b> Desk"));

    SettingsHome& settings = open();
    DiscoveryMenu* found = page(settings).addDiscoveredButton()->discoveryMenu();
    ASSERT_NE(found, nullptr);
    // The family's submenu, which the found-devices menu holds by registration.
    auto* consolesMenu = found->findChild<EosConsolesMenu*>("eosConsolesMenu");
    ASSERT_NE(consolesMenu, nullptr);
    // The submenu hangs in the found-devices menu through its own action, so being a child object
    // alone would not make it reachable.
    EXPECT_TRUE(found->actions().contains(consolesMenu->menuAction()));
    EosConsolesMenu& consoles = *consolesMenu;
    // popup returns at once, so the test can go on and wait for the entries to be filled in.
    consoles.popup(window_->mapToGlobal(QPoint(20, 20)));
    QAction* item = nullptr;
    // The condition also stores the action it finds, so the pointer is ready as soon as the wait
    // ends.
    ASSERT_TRUE(test::spinUntil([&] { return (item = menuAction(consoles, "eosConsoleItem")) != nullptr; }));
    // The console's name is its own text: no markup, no shortcut letter.
    EXPECT_EQ(item->text(), QStringLiteral("<b>Booth</b> Desk (127.0.0.1)"));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    consoles.close();

    ASSERT_EQ(document().connections().size(), 1u);
    const auto& made = document().connections().front().connection;
    EXPECT_EQ(made->kind(), ConnectionKind::eos);
    // The name reaches the model as it was sent, tags included.
    EXPECT_EQ(made->info().name(), QStringLiteral("<b>Booth</b> Desk"));
    // Neither this address nor the interface was in the reply's arguments: the first is the
    // datagram's sender, the second the loopback interface set up in answerAsConsole.
    EXPECT_EQ(made->hostname(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(made->interface(), QStringLiteral("lo"));
    EXPECT_TRUE(made->enabled());
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{made->id()}));
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_TRUE(savedShowHolds(made->id()));
    // The settings window shows it.
    ASSERT_NE(detail(settings).editor(), nullptr);
    EXPECT_EQ(detail(settings).editor()->connectionId(), made->id());
    EXPECT_EQ(page(settings).rowItem(0)->name(), QStringLiteral("<b>Booth</b> Desk"));

    // Under another Eos connection's form, Use points it at the console.
    const auto other = add(ConnectionKind::eos, "Spare desk");
    select({other->id()});
    ASSERT_NE(detail(settings).editor(), nullptr);
    auto* use = detail(settings).editor()->findChild<QPushButton*>("eosConsoleUseButton");
    ASSERT_NE(use, nullptr);
    // Use overwrites the name, the address and the interface of the selected connection and makes
    // no new one, so the count below stays at two.
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_EQ(other->info().name(), QStringLiteral("<b>Booth</b> Desk"));
    EXPECT_EQ(other->hostname(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(other->interface(), QStringLiteral("lo"));
    EXPECT_EQ(document().connections().size(), 2u);

    // At the limit of Eos connections the console is offered but refused.
    while (document().canAddConnection(ConnectionKind::eos)) ASSERT_TRUE(document().addConnection(ConnectionKind::eos));
    consoles.popup(window_->mapToGlobal(QPoint(20, 20)));
    // The item is looked up again on each try, because the menu may have replaced its actions
    // since the pointer was taken.
    ASSERT_TRUE(test::spinUntil([&] {
        item = menuAction(consoles, "eosConsoleItem");
        return item && !item->isEnabled();
    }));
    consoles.close();
}

// The toolbar's found devices over a network that found nothing.
TEST_F(SettingsConnectionsTest, WithNothingFoundTheToolbarCountsZeroAndTheConsolesMenuSaysSo) {
    SettingsHome& settings = open();
    AddDiscoveredConnectionButton* button = page(settings).addDiscoveredButton();
    EXPECT_EQ(button->text(), QStringLiteral("0"));
    auto* consoles = button->discoveryMenu()->findChild<EosConsolesMenu*>("eosConsolesMenu");
    ASSERT_NE(consoles, nullptr);
    EXPECT_EQ(consoles->title(), Texts::connectionEosDiscoveredButtonTitle(0).resolved());
    // A single disabled entry stands in for the missing consoles, so the menu does not open empty.
    ASSERT_EQ(consoles->actions().size(), 1);
    EXPECT_EQ(consoles->actions().front()->objectName(), QStringLiteral("eosConsolesNone"));
    EXPECT_FALSE(consoles->actions().front()->isEnabled());
    // Under an Eos connection's form the list says the same; other kinds show no found devices.
    const auto eos = add(ConnectionKind::eos, "Desk");
    const auto midi = add(ConnectionKind::midi, "Keys");
    select({eos->id()});
    ASSERT_NE(detail(settings).editor(), nullptr);
    auto* discovery = detail(settings).editor()->findChild<ConnectionsDiscovery*>("connectionsDiscovery");
    ASSERT_NE(discovery, nullptr);
    // The general discovery view holds the list belonging to the connection's kind; for Eos that
    // is the consoles list.
    ASSERT_NE(qobject_cast<EosConsolesList*>(discovery->section()), nullptr);
    EXPECT_NE(discovery->section()->findChild<QLabel*>("eosConsolesListNone"), nullptr);
    select({midi->id()});
    ASSERT_NE(detail(settings).editor(), nullptr);
    // Looked up again, since the selection now shows another connection's editor.
    discovery = detail(settings).editor()->findChild<ConnectionsDiscovery*>("connectionsDiscovery");
    ASSERT_NE(discovery, nullptr);
    // The discovery view exists for a kind without found devices too, but it has no section and
    // stays hidden.
    EXPECT_EQ(discovery->section(), nullptr);
    // isVisibleTo asks whether the view would show with its editor, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(discovery->isVisibleTo(detail(settings).editor()));
}

// A console answering the discovery, chosen from the connections toolbar.
TEST_F(SettingsConnectionsTest, AFoundConsoleFromTheToolbarBecomesTheSelectedConnection) {
    const auto earlier = add(ConnectionKind::midi, "Keys");
    SettingsHome& settings = open();
    // An earlier connection is selected, so the new one has to take the selection over from it.
    select({earlier->id()});
    // Here the console answers with the page already open, so the count has to change under the
    // operator's eyes.
    ASSERT_NO_FATAL_FAILURE(answerAsConsole("Stage & Left"));
    AddDiscoveredConnectionButton* button = page(settings).addDiscoveredButton();
    // The count follows the discovery while the page is shown.
    EXPECT_TRUE(test::spinUntil([&] { return button->text() == QLatin1String("1"); }));
    auto* consoles = button->discoveryMenu()->findChild<EosConsolesMenu*>("eosConsolesMenu");
    ASSERT_NE(consoles, nullptr);
    consoles->popup(settings.mapToGlobal(QPoint(20, 20)));
    QAction* item = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (item = menuAction(*consoles, "eosConsoleItem")) != nullptr; }));
    EXPECT_EQ(consoles->title(), Texts::connectionEosDiscoveredButtonTitle(1).resolved());
    // The entry has its own class; the cast tells it from the placeholder shown when nothing is
    // found.
    auto* entry = qobject_cast<EosConsolesMenuItem*>(item);
    ASSERT_NE(entry, nullptr);
    // Shown as it came, the ampersand not taken for a shortcut letter.
    EXPECT_EQ(entry->text(), QStringLiteral("Stage && Left (127.0.0.1)"));
    entry->trigger();
    consoles->close();

    ASSERT_EQ(document().connections().size(), 2u);
    const auto& made = document().connections().back().connection;
    EXPECT_EQ(made->kind(), ConnectionKind::eos);
    // The doubled ampersand belongs to the menu text alone: the connection gets the name with a
    // single one.
    EXPECT_EQ(made->info().name(), QStringLiteral("Stage & Left"));
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{made->id()}));
    // The page stays and shows the new connection's form, with the console under it.
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::connections);
    ASSERT_NE(detail(settings).editor(), nullptr);
    EXPECT_EQ(detail(settings).editor()->connectionId(), made->id());
    auto* row = detail(settings).editor()->findChild<EosConsolesListItem*>("eosConsolesListItem");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Stage & Left"));
    EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
    // One caption only, the address.
    ASSERT_EQ(row->captionLabels().size(), 1u);
    EXPECT_EQ(row->captionLabels().front()->text(), QStringLiteral("127.0.0.1"));
    // Choosing the same console again adds a second connection.
    consoles->popup(settings.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(test::spinUntil([&] { return (item = menuAction(*consoles, "eosConsoleItem")) != nullptr; }));
    item->trigger();
    consoles->close();
    EXPECT_EQ(document().connections().size(), 3u);
}

// A family of the tests' own, registered only while a test runs: its
// devices are counted by the network model like any discovery's.
class FoundPanels : public NetworkService {
public:
    // Start and stop do nothing, so this service adds only a number and no traffic.
    void startWithNetwork(NetworkModel&) override {}
    void stopWithNetwork() override {}
    // A fixed two: with no consoles found, the toolbar's total must then read 2.
    std::int64_t discoveredDevicesCount() const override { return 2; }
};

// A found-devices menu with two fixed entries, filled once in its constructor. Choosing an entry
// makes a connection of the family's kind, names it and reports it to the base class, after which
// the scene selects it and the surrounding menu announces it.
class PanelsMenu : public FoundDevicesMenu {
public:
    PanelsMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
        : FoundDevicesMenu(ConnectionKind::ma3, scene, document, parent) {
        setObjectName("panelsMenu");
        setTitle(QStringLiteral("Panels"));
        // The ampersand is passed as it is, and the test expects it doubled in the action's text,
        // so the base class does the escaping.
        addFoundSection(QStringLiteral("Rack & Row"));
        for (const char* name : {"Panel A", "Panel B"}) {
            // An entry's text is escaped here by the caller, unlike the section title above.
            QAction* entry = addFound(new QAction(plainMenuText(QString::fromLatin1(name))));
            entry->setObjectName("panelEntry");
            // name points to a string literal, which lives as long as the program, so copying the
            // pointer into the lambda is enough.
            connect(entry, &QAction::triggered, this, [this, name] {
                // Written with this-> because the constructor's parameter of the same name hides
                // the accessor.
                const auto made = this->document().addConnection(ConnectionKind::ma3);
                // At the limit no connection is made, and then nothing is named or reported.
                if (!made) return;
                made->info().setName(QString::fromLatin1(name));
                // Called after the naming, so whoever hears of the connection finds it complete.
                added(made->id());
            });
        }
    }
};

TEST_F(SettingsConnectionsTest, ASecondFamilyAddsItsMenuAndListByRegistrationAlone) {
    // Held in an optional so that the registration can be ended in the middle of the test. If an
    // assertion leaves the test early, the destructor ends it, and the family does not leak into
    // later tests.
    std::optional<FoundDevicesViews::Registration> panels;
    panels.emplace(
        ConnectionKind::ma3,
        [](SceneViewModel& scene, PortableSettings& document, QWidget* parent) -> FoundDevicesMenu* {
            // The parent passed in owns the new menu.
            return new PanelsMenu(scene, document, parent);
        },
        [](SettingsContext&, Connection& connection, QWidget* parent) -> QWidget* {
            auto* section = new FoundDevicesSection(QStringLiteral("Found panels"), parent);
            section->setObjectName("panelsList");
            auto* row = new FoundDeviceRow(QStringLiteral("Panel <b>A</b>"), QStringLiteral("Use"),
                                           {QStringLiteral("rack 1"), QStringLiteral("v2")});
            // The row could outlive the connection it edits. The QPointer turns null when the
            // connection is destroyed, and the slot then does nothing.
            QPointer<Connection> target(&connection);
            QObject::connect(row, &FoundDeviceRow::used, row, [target] {
                if (target) target->info().setName(QStringLiteral("Panel A"));
            });
            section->addRow(row);
            return section;
        });
    coordinator_->networkModel()->provide(std::make_shared<FoundPanels>());
    // Asks for a recount after the service was added, since the service itself never reports a
    // change.
    coordinator_->networkModel()->updateDiscoveredDevicesCount();
    SettingsHome& settings = open();
    AddDiscoveredConnectionButton* button = page(settings).addDiscoveredButton();
    EXPECT_TRUE(test::spinUntil([&] { return button->text() == QLatin1String("2"); }));

    // Every family's submenu, in the order of their kinds.
    DiscoveryMenu* menu = button->discoveryMenu();
    // Only actions that carry a submenu are collected.
    std::vector<QString> submenus;
    for (QAction* action : menu->actions())
        if (action->menu()) submenus.push_back(action->menu()->objectName());
    // The test's family was registered last, yet it stands between the other two, so the order
    // comes from the kinds and not from the time of registration.
    EXPECT_EQ(submenus, (std::vector<QString>{QStringLiteral("eosConsolesMenu"), QStringLiteral("panelsMenu"),
                                              QStringLiteral("qLabServersMenu")}));
    auto* family = menu->findChild<FoundDevicesMenu*>("panelsMenu");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->actions().front()->text(), QStringLiteral("Rack && Row"));
    // Listens on the surrounding menu, not on the family's own, to show that the report travels
    // up.
    QSignalSpy announced(menu, &DiscoveryMenu::connectionAdded);
    QAction* entry = menuAction(*family, "panelEntry");
    ASSERT_NE(entry, nullptr);
    // The entries exist from construction, so the menu need not be opened first.
    entry->trigger();
    ASSERT_EQ(document().connections().size(), 1u);
    // A copy of the shared pointer, as the connection is used until the end of the test.
    const auto made = document().connections().front().connection;
    EXPECT_EQ(made->info().name(), QStringLiteral("Panel A"));
    EXPECT_EQ(selectedIds(), (std::set<QUuid>{made->id()}));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.front().front().toUuid(), made->id());

    // Its list stands under its connections' forms, and only theirs.
    made->info().setName(QStringLiteral("Spare"));
    ASSERT_NE(detail(settings).editor(), nullptr);
    auto* discovery = detail(settings).editor()->findChild<ConnectionsDiscovery*>("connectionsDiscovery");
    ASSERT_NE(discovery, nullptr);
    auto* list = qobject_cast<FoundDevicesSection*>(discovery->section());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("panelsList"));
    auto* row = list->findChild<FoundDeviceRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
    // The two captions given at registration, the rack and the version.
    EXPECT_EQ(row->captionLabels().size(), 2u);
    // The connection was renamed to Spare above, so finding Panel A again proves that the click
    // reached it.
    QTest::mouseClick(row->useButton(), Qt::LeftButton);
    EXPECT_EQ(made->info().name(), QStringLiteral("Panel A"));

    // Once the registration ends, a new menu holds the consoles alone.
    panels.reset();
    // Built anew, because the earlier menu was filled while the family was still registered.
    DiscoveryMenu fresh(*scene_, document());
    EXPECT_EQ(fresh.findChild<QMenu*>("panelsMenu"), nullptr);
    EXPECT_NE(fresh.findChild<EosConsolesMenu*>(), nullptr);
    // The lookup by kind forgets the test's family as well and still knows the Eos one.
    EXPECT_EQ(FoundDevicesViews::sectionMaker(ConnectionKind::ma3), nullptr);
    EXPECT_NE(FoundDevicesViews::sectionMaker(ConnectionKind::eos), nullptr);
}

// The found-devices menu, opened from the toolbar, leads each family's
// submenu with the picture of its kind at the picture's own 40 by 20 (Eos,
// then QLab), not shrunk into a small square.
TEST_F(SettingsConnectionsTest, TheFoundDevicesMenuShowsEachFamilysPictureAtFortyByTwenty) {
    SettingsHome& settings = open();
    AddDiscoveredConnectionButton& button = *page(settings).addDiscoveredButton();
    QMenu& menu = *button.menu();
    std::vector<QSize> pictures;
    // The click further down may not return until the menu closes, as a button can run its menu in
    // an event loop of its own. The timer fires inside that loop, measures the menu and closes it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
        // Waits until the menu is on screen and takes the measurements only once.
        if (!menu.isVisible() || !pictures.empty()) return;
        // The menu is drawn into one image, and each action's rectangle, which is in the menu's
        // coordinates, marks the part searched for its picture.
        const QImage drawn = menu.grab().toImage();
        for (QAction* family : menu.actions()) pictures.push_back(test::leadingPicture(drawn, menu.actionGeometry(family)));
        menu.close();
    });
    poll.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Waits for the menu to be closed too, so it is not left open over the checks.
    ASSERT_TRUE(test::spinUntil([&] { return !pictures.empty() && !menu.isVisible(); }));
    ASSERT_EQ(pictures.size(), 2u);
    for (const QSize& picture : pictures) {
        // The lower bounds allow for empty edges in a picture: 36 by 12 still passes, while one
        // shrunk to 20 by 20 fails on its width.
        EXPECT_GE(picture.width(), 36) << picture.width() << "x" << picture.height();
        EXPECT_LE(picture.width(), 40);
        EXPECT_GE(picture.height(), 12);
        EXPECT_LE(picture.height(), 20);
    }
}

// The add menu shows each kind's picture fitted into 40 by 20, not shrunk
// into a small square.
TEST_F(SettingsConnectionsTest, TheAddMenuShowsEachKindsPictureAtFortyByTwenty) {
    SettingsHome& settings = open();
    AddConnectionButton& button = *page(settings).addButton();
    QMenu& menu = *button.addMenu();
    // Measured in the same way as in the test before: a timer grabs the open menu, takes the sizes
    // and closes it.
    std::vector<QSize> pictures;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
        if (!menu.isVisible() || !pictures.empty()) return;
        const QImage drawn = menu.grab().toImage();
        // Separators between the categories carry no picture, so they are passed over.
        for (QAction* kind : menu.actions())
            if (!kind->isSeparator()) pictures.push_back(test::leadingPicture(drawn, menu.actionGeometry(kind)));
        menu.close();
    });
    poll.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !pictures.empty() && !menu.isVisible(); }));
    // One picture for each kind offered; a kind added to or dropped from the menu changes this
    // number.
    ASSERT_EQ(pictures.size(), 20u);
    for (const QSize& picture : pictures) {
        // Only the width has a lower bound. A wide picture fitted into the frame may be low, so 40
        // by 10 passes, while a 20 by 20 square fails.
        EXPECT_GT(picture.width(), 20) << picture.width() << "x" << picture.height();
        EXPECT_LE(picture.width(), 40);
        EXPECT_LE(picture.height(), 20);
    }
}

} // namespace
} // namespace kestrin
