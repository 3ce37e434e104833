// The whole task of an operator, under Xvfb: add an ETC Response gateway from
// the settings window's add menu, set it up in its editor (port, MIDI
// gateway, a show-control filter), see the running handler read what a
// stand-in gateway sends, and find it all again after a restart.
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "families/etcresponse/model/ETCResponseConnectionHandler.h"
#include "families/etcresponse/model/ResponseGatewaySender.h"
#include "families/etcresponse/views/ETCResponseConnectionEditor.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include "support/Fixtures.h"
#include "support/Sockets.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace kestrin {
namespace etc_response_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::ResponseGatewaySender;
using test::spinUntil;

SettingsConnections& connectionsList(SettingsHome& settings) {
    return *qobject_cast<SettingsConnections*>(settings.pageViews(SettingsRootItem::connections).content);
}
ETCResponseConnectionEditor* etcEditor(SettingsHome& settings) {
    auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings.pageViews(SettingsRootItem::connections).detail);
    auto* editor = detail ? detail->editor() : nullptr;
    return editor ? qobject_cast<ETCResponseConnectionEditor*>(editor->form()) : nullptr;
}

class ETCResponseSetupRunTest : public test::ApplicationRunTest {};

TEST_F(ETCResponseSetupRunTest, AGatewayAddedInTheSettingsIsReadAndIsThereAfterARestart) {
    if (test::ranOnVirtualDisplay()) return;
    const auto port = test::freeUdpPort();
    QUuid id;
    stored::Json saved;
    {
        test::RunningApplication app;
        ASSERT_TRUE(app.shown());
        SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
        ASSERT_NE(settings, nullptr);
        AddConnectionButton& add = *connectionsList(*settings).addButton();
        QAction* item = add.addMenu()->action(ConnectionKind::etcResponse);
        ASSERT_NE(item, nullptr);
        const auto before = app.document().connections().size();
        ASSERT_TRUE(test::chooseFromMenu(add, *add.addMenu(), *item));
        ASSERT_EQ(app.document().connections().size(), before + 1);
        const auto etc =
            std::dynamic_pointer_cast<ETCResponseConnection>(app.document().connections().back().connection);
        ASSERT_TRUE(etc);
        id = etc->id();
        ASSERT_TRUE(spinUntil([&] { return etcEditor(*settings) != nullptr; }));
        ETCResponseConnectionEditor& editor = *etcEditor(*settings);
        if (!editor.enabledSection()->enabledRow()->toggle()->isChecked())
            QTest::mouseClick(editor.enabledSection()->enabledRow()->toggle(), Qt::LeftButton);

        test::retype(*editor.portRow()->field()->lineEdit(), QString::number(port));
        QTest::keyClick(editor.portRow()->field()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(etc->port(), port);
        auto* model = editor.modelRow()->picker();
        model->setFocus();
        QTest::keyClick(model, Qt::Key_Down);
        ASSERT_EQ(etc->model(), ResponseGateway::midi);
        ASSERT_TRUE(spinUntil([&] { return !editor.mscSection()->isHidden(); }));
        auto* command = editor.mscSection()->commandRow()->picker();
        command->setFocus();
        QTest::keyClick(command, Qt::Key_Down); // the first command: GO
        ASSERT_EQ(etc->msc().command, MSCCommand::go);

        // The running handler takes the edits and reads the gateway's GO;
        // a STOP does not pass the filter.
        const auto handler = [&]() -> std::shared_ptr<ETCResponseConnectionHandler> {
            const auto list = app.coordinator.networkModel()->handlers(ConnectionKind::etcResponse);
            return list.empty() ? nullptr : std::dynamic_pointer_cast<ETCResponseConnectionHandler>(list.front());
        };
        ResponseGatewaySender gateway;
        ASSERT_TRUE(spinUntil([&] {
            const auto h = handler();
            if (!h || h->udpServer().boundPort() != port) return false;
            gateway.send("192.0.2.2", port, ResponseGatewaySender::showControl(1, 1, 2, {0x39}));
            gateway.send("192.0.2.2", port, ResponseGatewaySender::showControl(1, 1, 1, {0x37}));
            const auto shown = h->showControl();
            return shown && shown->command == MSCCommand::go;
        }, 10s));
        EXPECT_EQ(etc->info().status(), ConnectionStatus::listening());
        saved = app.document().encode();
        app.quit();
    }

    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    EXPECT_EQ(app.document().encode(), saved) << "the show read back differs from the one written at quit";
    const auto etc = std::dynamic_pointer_cast<ETCResponseConnection>(app.document().connection(id));
    ASSERT_TRUE(etc);
    EXPECT_EQ(etc->port(), port);
    EXPECT_EQ(etc->model(), ResponseGateway::midi);
    EXPECT_EQ(etc->msc().command, MSCCommand::go);
    EXPECT_TRUE(etc->enabled());
    app.quit();
}

} // namespace
} // namespace etc_response_setup_run_test
} // namespace kestrin
