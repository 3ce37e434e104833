#pragma once

// A connection added as the operator adds it, in the running application's
// settings window: the connections page, its add menu, the kind's entry; then
// the editor the detail pane shows for it, once it is there, and a check that
// showing it wrote nothing into the show.
#include "models/network/NetworkModel.h"
#include "views/ApplicationRun.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

namespace kestrin::test {

template <class C, class Editor>
struct AddedConnection {
    std::shared_ptr<C> connection;
    Editor* editor = nullptr;
};

template <class C, class Editor>
AddedConnection<C, Editor> addInSettings(RunningApplication& app, ConnectionKind kind) {
    AddedConnection<C, Editor> added;
    SettingsHome* settings = openSettingsPage(*app.window, SettingsRootItem::connections);
    EXPECT_NE(settings, nullptr);
    if (!settings) return added;
    auto& list = *qobject_cast<SettingsConnections*>(settings->pageViews(SettingsRootItem::connections).content);
    AddConnectionButton& add = *list.addButton();
    QAction* item = add.addMenu()->action(kind);
    EXPECT_NE(item, nullptr);
    if (!item || !chooseFromMenu(add, *add.addMenu(), *item)) return added;
    added.connection = std::dynamic_pointer_cast<C>(app.document().connections().back().connection);
    EXPECT_TRUE(added.connection);
    EXPECT_TRUE(spinUntil([&] {
        auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings->pageViews(SettingsRootItem::connections).detail);
        auto* shown = detail ? detail->editor() : nullptr;
        added.editor = shown ? qobject_cast<Editor*>(shown->form()) : nullptr;
        return added.editor != nullptr;
    }));
    const auto stored = app.document().encode();
    using namespace std::chrono_literals;
    spinFor(ConnectionBase::interactionInterval + 100ms);
    EXPECT_EQ(app.document().encode(), stored) << "opening the editor wrote into the connection";
    return added;
}

// The host interface clicked in the row's popover, once the running model
// lists it (at its first heartbeat); the popover closed again.
inline bool chooseInterface(NetworkInterfaceRow& row, const std::string& name) {
    using namespace std::chrono_literals;
    row.openPopover();
    NetworkInterfaceView* wanted = nullptr;
    const bool listed = spinUntil(
        [&] {
            if (row.list())
                for (auto* entry : row.list()->entries())
                    if (entry->interface() && entry->interface()->name == name) wanted = entry;
            return wanted != nullptr;
        },
        15s);
    if (listed) QTest::mouseClick(wanted, Qt::LeftButton);
    if (row.popover()) row.popover()->close();
    return listed;
}

// The editor's enabled switch clicked when it is off.
inline void switchOn(ConnectionEnabledSection& section) {
    auto* toggle = section.enabledRow()->toggle();
    if (!toggle->isChecked()) QTest::mouseClick(toggle, Qt::LeftButton);
}

// The running handler of the show's first connection of the kind; none
// before the network model has made it.
template <class Handler>
std::shared_ptr<Handler> runningHandler(RunningApplication& app, ConnectionKind kind) {
    const auto list = app.coordinator.networkModel()->handlers(kind);
    return list.empty() ? nullptr : std::dynamic_pointer_cast<Handler>(list.front());
}

} // namespace kestrin::test
