// An operator under Xvfb: a PRG console feed added from the settings
// window's add menu and set up in its editor (interface, group, the console
// number typed and then stepped), read by the running handler from a
// stand-in console; then both PRG widget kinds added from the widgets
// page's menu and edited in the inspector.
#include "families/prg/model/PRGConnection.h"
#include "families/prg/model/PRGConnectionHandler.h"
#include "families/prg/views/PRGConnectionEditor.h"
#include "families/prg/views/PRGWidgetEditors.h"
#include "models/network/NetworkModel.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include "support/MulticastSender.h"
#include "support/peers/PRGConsolePeer.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/settings/CueElapsedWidgetsRun.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// A group of its own: test programs run side by side. Console 1 is the one
// the handler tests leave free.
constexpr const char* group = "224.168.100.41";

class PRGSetupRunTest : public test::ApplicationRunTest {};

TEST_F(PRGSetupRunTest, AConsoleAndBothPRGWidgetKindsAreSetUpInTheSettings) {
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<PRGConnection, PRGConnectionEditor>(app, ConnectionKind::prg);
    ASSERT_TRUE(added.connection && added.editor);
    PRGConnection& prg = *added.connection;
    PRGConnectionEditor& editor = *added.editor;
    test::switchOn(*editor.enabledSection());
    EXPECT_TRUE(prg.enabled());

    ASSERT_TRUE(test::chooseInterface(*editor.interfaceRow(), "en-kt0")) << "en-kt0 was never listed";
    EXPECT_EQ(prg.interface(), QStringLiteral("en-kt0"));
    ASSERT_NE(editor.multicastRow(), nullptr);
    test::typeAndCommit(editor.multicastRow()->field()->lineEdit(), QString::fromLatin1(group));
    EXPECT_EQ(prg.hostname(), QString::fromLatin1(group));
    test::typeAndCommit(editor.consoleNumberRow()->field()->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(prg.consoleNumber(), 2);
    EXPECT_EQ(prg.port(), PRGConnection::portFor(2));
    QTest::mouseClick(editor.consoleNumberRow()->stepper()->stepper()->downButton(), Qt::LeftButton);
    EXPECT_EQ(prg.consoleNumber(), 1);
    EXPECT_EQ(prg.port(), PRGConnection::portFor(1));

    // The running handler takes the edits after the pause and reads the console.
    const auto handler = [&] { return test::runningHandler<PRGConnectionHandler>(app, ConnectionKind::prg); };
    ASSERT_TRUE(spinUntil([&] {
        const auto h = handler();
        return h && h->udpServer().boundPort() == std::optional<std::uint16_t>(std::uint16_t(prg.port())) &&
               prg.multicastReady();
    }, 10s)) << plainText(prg.info().status());
    test::MulticastSender sender("192.0.2.1");
    test::PRGConsoleDatagram datagram;
    datagram.cueHundredths = 1250;
    datagram.description = "Go";
    EXPECT_TRUE(spinUntil([&] {
        sender.send(group, std::uint16_t(prg.port()), datagram.bytes());
        const auto h = handler();
        const auto cue = h ? h->state().cue : decltype(h->state().cue){};
        return cue && cue->number == QStringLiteral("12.5") && cue->label == QStringLiteral("Go");
    }, 10s));

    const auto [cue, elapsed] =
        test::addAndEditCueAndElapsed<PRGCueWidget, PRGCueWidgetEditor, PRGElapsedWidget, PRGElapsedWidgetEditor>(
            app, prg.id());
    EXPECT_TRUE(cue && elapsed);
    app.quit();
}

} // namespace
} // namespace kestrin
