// An operator sets up an Eos console in the running application, driven
// through QTest: the settings window opens from the main window, an Eos
// connection comes from the add menu, its host is typed in as the simulated
// console's address, and the settings list and the main window's sidebar
// both turn connected. A click on a cue-photo trigger changes which cue the
// next photo is taken for. The application quits as it does (the models
// stop, the show is written) and starts again from the same support folder:
// the show and the connection's editor are as they were, and it connects
// again. Under a private X server when there is one; the run then
// goes in a child of this program on that display.
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionStatus.h"
#include "families/eos/model/EosConnection.h"
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "models/recording/RecordingModel.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/connections/ConnectionEditorRows.h"
#include "families/eos/views/EosConnectionEditor.h"
#include "families/eos/views/EosCuePhotoTriggers.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/Stepper.h"
#include "views/main/ConnectionStatusItem.h"
#include "views/main/ConnectionStatusPill.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/ConnectionsStatus.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsListItem.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include "views/ApplicationRun.h"
#include "support/EosConsolePeer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace eos_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinUntil;
using Action = CuePhotoCueListTrigger::Action;

constexpr auto linkTimeout = 20s;

SettingsConnections& connectionsList(SettingsHome& settings) {
    return *qobject_cast<SettingsConnections*>(settings.pageViews(SettingsRootItem::connections).content);
}
SettingsConnectionsDetail& connectionsDetail(SettingsHome& settings) {
    return *qobject_cast<SettingsConnectionsDetail*>(settings.pageViews(SettingsRootItem::connections).detail);
}
EosConnectionEditor* eosEditor(SettingsHome& settings) {
    auto* editor = connectionsDetail(settings).editor();
    return editor ? qobject_cast<EosConnectionEditor*>(editor->form()) : nullptr;
}

// The row of the list that shows the connection, by its stored order.
int rowOf(const PortableSettings& document, const QUuid& id) {
    const auto& entries = document.connections();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id() == id) return int(i);
    return -1;
}

// The connection's row in the main window's sidebar.
ConnectionStatusItem* sidebarRow(MainWindow& window, const QUuid& id) {
    for (auto* list : window.findChildren<ConnectionsStatus*>()) {
        if (list->family() != ConnectionsStatus::Family::connection) continue;
        for (auto* item : list->items())
            if (item->elementId() == id) return item;
    }
    return nullptr;
}

// Both places the operator reads the status show one green bar: the main
// link and the controls link connected.
bool shownConnected(SettingsHome& settings, MainWindow& window, const PortableSettings& document, const QUuid& id) {
    const QColor connected = ConnectionStatusStyle::color(ConnectionStatus::connected());
    const int row = rowOf(document, id);
    auto* listRow = row >= 0 ? connectionsList(settings).rowItem(row) : nullptr;
    auto* sidebarItem = sidebarRow(window, id);
    if (!listRow || !sidebarItem || !sidebarItem->shown()) return false;
    auto* pill = sidebarItem->findChild<ConnectionStatusPill*>();
    return listRow->statusBar()->upperColor() == connected && !listRow->statusBar()->lowerColor() && pill &&
           pill->colors() == std::vector<QColor>{connected};
}

// Show names on both links until the connection reads connected: on a loaded
// machine a first link may be given up and made anew before one is read.
bool connectToPeer(EosConsolePeer& peer, const ConnectionInfo& info) {
    if (!spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }, linkTimeout)) return false;
    return spinUntil(
        [&] {
            peer.sendShowName(EosConsolePeer::Link::main);
            peer.sendShowName(EosConsolePeer::Link::controls);
            return spinUntil(
                [&] {
                    return info.status() == ConnectionStatus::connected() &&
                           info.controlStatus() == ConnectionStatus::connected();
                },
                500ms);
        },
        linkTimeout);
}

QStringList photos(const QString& folder) {
    auto names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    return names;
}
bool hasPhoto(const QString& folder, const QString& cue, Action action) {
    const QString part = QStringLiteral("1-") + cue + QLatin1Char(' ') + label(action) + QLatin1Char(' ');
    const auto names = photos(folder);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.contains(part); });
}

class EosSetupRunTest : public test::ApplicationRunTest {};

TEST_F(EosSetupRunTest, AnEosConsoleAddedInTheSettingsConnectsTakesCuePhotosByItsTriggersAndIsThereAfterARestart) {
    if (test::ranOnVirtualDisplay()) return;
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x180:rate=30,format=nv12", 1);
    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    EosConsolePeer peer(address, EosConnection::mainPort(EosConnection::Method::tcpRfrEmulation),
                        EosConsolePeer::Framing::packetLength, EosConsolePeer::Framing::slip);
    ASSERT_TRUE(peer.listen());
    const QString desktop = home_ + QStringLiteral("/Desktop");

    QUuid id;
    stored::Json saved;
    {
        test::RunningApplication app;
        ASSERT_TRUE(app.shown());
        SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
        ASSERT_NE(settings, nullptr);

        // The add menu's Eos item.
        AddConnectionButton& add = *connectionsList(*settings).addButton();
        QAction* eosItem = add.addMenu()->action(ConnectionKind::eos);
        ASSERT_NE(eosItem, nullptr);
        const auto before = app.document().connections().size();
        ASSERT_TRUE(test::chooseFromMenu(add, *add.addMenu(), *eosItem));
        ASSERT_EQ(app.document().connections().size(), before + 1);
        const auto eos = std::dynamic_pointer_cast<EosConnection>(app.document().connections().back().connection);
        ASSERT_TRUE(eos);
        id = eos->id();
        ASSERT_TRUE(spinUntil([&] { return eosEditor(*settings) != nullptr; }));
        EosConnectionEditor& editor = *eosEditor(*settings);
        EXPECT_TRUE(editor.enabledSection()->enabledRow()->toggle()->isChecked());

        // The console's address, typed in; the running handler follows it.
        test::retype(*editor.hostRow()->field()->lineEdit(), QString::fromStdString(address));
        EXPECT_EQ(eos->hostname(), QString::fromStdString(address));
        ASSERT_TRUE(connectToPeer(peer, eos->info())) << plainText(eos->info().status());
        EXPECT_TRUE(spinUntil([&] { return shownConnected(*settings, *app.window, app.document(), id); }, 5s))
            << "the settings list or the sidebar does not show the connection connected";

        // Cue photos on, with list 1's trigger as it comes: completed cues only.
        QTest::mouseClick(editor.cuePhotoRow()->toggle(), Qt::LeftButton);
        ASSERT_TRUE(eos->cuePhotoEnabled());
        ASSERT_TRUE(spinUntil([&] { return app.coordinator.recordingModel()->preview().snapshotImage().has_value(); }, 15s))
            << "the camera shows no picture";
        ASSERT_TRUE(peer.sendCue(1, "7 Go", "Opening", "", 3000, 0));
        ASSERT_TRUE(spinUntil([&] { return hasPhoto(desktop, "7", Action::complete); }, 10s)) << photos(desktop).join('\n').toStdString();

        // The operator turns execute on and complete off for list 1.
        ASSERT_TRUE(spinUntil([&] { return editor.triggers()->isEnabled() && editor.triggers()->items().size() == 1; }));
        auto& trigger = *editor.triggers()->items().front();
        QTest::mouseClick(trigger.executeBox(), Qt::LeftButton);
        QTest::mouseClick(trigger.completeBox(), Qt::LeftButton);
        EXPECT_TRUE(eos->cuePhotoTrigger(1)->onExecute());
        EXPECT_FALSE(eos->cuePhotoTrigger(1)->onComplete());
        // Cue 8 runs and completes, then cue 9 runs: photos of the two runs
        // only, in order, so once cue 9's is there a completion photo of cue 8
        // would be too.
        ASSERT_TRUE(peer.sendCue(1, "8 Go", "Scene", "", 3000, 2500));
        ASSERT_TRUE(spinUntil([&] { return hasPhoto(desktop, "8", Action::execute); }, 10s)) << photos(desktop).join('\n').toStdString();
        ASSERT_TRUE(peer.sendCue(1, "8 Go", "Scene", "", 3000, 0));
        ASSERT_TRUE(peer.sendCue(1, "9 Go", "Finale", "", 3000, 2500));
        ASSERT_TRUE(spinUntil([&] { return hasPhoto(desktop, "9", Action::execute); }, 10s)) << photos(desktop).join('\n').toStdString();
        EXPECT_EQ(photos(desktop).size(), 3) << photos(desktop).join('\n').toStdString();
        EXPECT_FALSE(hasPhoto(desktop, "8", Action::complete));

        saved = app.document().encode();
        app.quit();
    }
    EXPECT_TRUE(spinUntil([&] { return !peer.hasClient(EosConsolePeer::Link::main); }, 10s))
        << "the quit left the console's link open";

    // Started again from the same support folder.
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    EXPECT_EQ(app.document().encode(), saved) << "the show read back differs from the one written at quit";
    const auto eos = std::dynamic_pointer_cast<EosConnection>(app.document().connection(id));
    ASSERT_TRUE(eos);
    EXPECT_EQ(eos->hostname(), QString::fromStdString(address));
    EXPECT_TRUE(eos->enabled());
    EXPECT_TRUE(eos->cuePhotoEnabled());
    // Its editor shows the edits.
    SettingsHome* reopened = test::openSettingsPage(*app.window, SettingsRootItem::connections);
    ASSERT_NE(reopened, nullptr);
    SettingsHome& settings = *reopened;
    QListWidget& rows = *connectionsList(settings).list();
    const int row = rowOf(app.document(), id);
    ASSERT_GE(row, 0);
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualItemRect(rows.item(row)).center());
    ASSERT_TRUE(spinUntil([&] { return eosEditor(settings) != nullptr; }));
    EosConnectionEditor& editor = *eosEditor(settings);
    EXPECT_EQ(connectionsDetail(settings).editor()->connectionId(), id);
    EXPECT_EQ(editor.hostRow()->field()->lineEdit()->text(), QString::fromStdString(address));
    EXPECT_TRUE(editor.cuePhotoRow()->toggle()->isChecked());
    ASSERT_EQ(editor.triggers()->items().size(), 1u);
    EXPECT_TRUE(editor.triggers()->items().front()->executeBox()->isChecked());
    EXPECT_FALSE(editor.triggers()->items().front()->completeBox()->isChecked());
    // And it connects again by itself, shown so in both places.
    ASSERT_TRUE(connectToPeer(peer, eos->info()));
    EXPECT_TRUE(spinUntil([&] { return shownConnected(settings, *app.window, app.document(), id); }, 5s));
    app.quit();
}

} // namespace
} // namespace eos_setup_run_test
} // namespace kestrin
