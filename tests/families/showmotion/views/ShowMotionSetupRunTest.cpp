// An operator under Xvfb: a ShowMotion feed added from the settings window's
// add menu and set up in its editor (interface, group, port, and the loaded
// state switched on), so that the running handler takes a loaded cue from a
// stand-in controller; then both ShowMotion widget kinds added from the
// widgets page's menu and edited in the inspector.
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/model/ShowMotionConnectionHandler.h"
#include "families/showmotion/views/ShowMotionConnectionEditor.h"
#include "families/showmotion/views/ShowMotionWidgetEditors.h"
#include "models/network/NetworkModel.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include "support/MulticastSender.h"
#include "support/Sockets.h"
#include "support/peers/ShowMotionControllerPeer.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/settings/CueElapsedWidgetsRun.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

namespace kestrin {
namespace show_motion_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using State = ShowMotionPlayback::State;

// A group of its own: test programs run side by side.
constexpr const char* group = "236.12.12.41";

class ShowMotionSetupRunTest : public test::ApplicationRunTest {};

TEST_F(ShowMotionSetupRunTest, AFeedAndBothShowMotionWidgetKindsAreSetUpInTheSettings) {
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added =
        test::addInSettings<ShowMotionConnection, ShowMotionConnectionEditor>(app, ConnectionKind::showMotion);
    ASSERT_TRUE(added.connection && added.editor);
    ShowMotionConnection& feed = *added.connection;
    ShowMotionConnectionEditor& editor = *added.editor;
    test::switchOn(*editor.enabledSection());
    EXPECT_TRUE(feed.enabled());

    ASSERT_TRUE(test::chooseInterface(*editor.interfaceRow(), "en-kt0")) << "en-kt0 was never listed";
    EXPECT_EQ(feed.interface(), QStringLiteral("en-kt0"));
    test::typeAndCommit(editor.multicastRow()->field()->lineEdit(), QString::fromLatin1(group));
    EXPECT_EQ(feed.hostname(), QString::fromLatin1(group));
    const auto port = test::freeUdpPort();
    test::typeAndCommit(editor.portRow()->field()->lineEdit(), QString::number(port));
    EXPECT_EQ(feed.port(), port);
    // Loaded, the first switch, is off in a new feed.
    const auto& states = editor.cueObservationSection()->toggles();
    ASSERT_FALSE(states.empty());
    ASSERT_FALSE(states.front()->isChecked());
    // By the keyboard: the box is wider than its hit area.
    states.front()->setFocus();
    QTest::keyClick(states.front(), Qt::Key_Space);
    EXPECT_TRUE(feed.observeStates().count(State::loaded));

    // The running handler takes the edits after the pause; a loaded cue
    // reaches the widgets only because the switch is on.
    const auto handler = [&] { return test::runningHandler<ShowMotionConnectionHandler>(app, ConnectionKind::showMotion); };
    ASSERT_TRUE(spinUntil([&] {
        const auto h = handler();
        return h && h->udpServer().boundPort() == std::optional<std::uint16_t>(std::uint16_t(port)) &&
               feed.multicastReady() && h->state().observedCueStates.count(State::loaded);
    }, 10s)) << plainText(feed.info().status());
    test::MulticastSender sender("192.0.2.1");
    const auto datagram = test::showMotionDatagram("12.5", "Loaded", "Fly in");
    EXPECT_TRUE(spinUntil([&] {
        sender.send(group, std::uint16_t(port), datagram);
        const auto h = handler();
        const auto cue = h ? h->state().latestCue : decltype(h->state().latestCue){};
        return cue && cue->number == QStringLiteral("12.5") && cue->state == State::loaded;
    }, 10s));

    const auto [cue, elapsed] =
        test::addAndEditCueAndElapsed<ShowMotionCueWidget, ShowMotionCueWidgetEditor, ShowMotionElapsedWidget,
                                      ShowMotionElapsedWidgetEditor>(app, feed.id());
    EXPECT_TRUE(cue && elapsed);
    app.quit();
}

} // namespace
} // namespace show_motion_setup_run_test
} // namespace kestrin
