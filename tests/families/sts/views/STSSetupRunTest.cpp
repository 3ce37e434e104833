// An operator under Xvfb: an STS connection added from the settings window's
// add menu and set up in its editor (plain text picked and back to JSON,
// which hides and shows the cue states; the port typed; the unknown state
// switched on), read by the running handler from a stand-in controller;
// then both STS widget kinds added from the widgets page's menu and edited
// in the inspector, the cue widget also set to follow one playback.
#include "families/sts/model/STSConnection.h"
#include "families/sts/model/STSConnectionHandler.h"
#include "families/sts/views/STSConnectionEditor.h"
#include "families/sts/views/STSWidgetEditors.h"
#include "models/network/NetworkModel.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include "support/MulticastSender.h"
#include "support/Sockets.h"
#include "support/peers/STSControllerPeer.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/settings/CueElapsedWidgetsRun.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace kestrin {
namespace sts_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using State = STSCue::State;

class STSSetupRunTest : public test::ApplicationRunTest {};

TEST_F(STSSetupRunTest, AConnectionAndBothSTSWidgetKindsAreSetUpInTheSettings) {
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<STSConnection, STSConnectionEditor>(app, ConnectionKind::sts);
    ASSERT_TRUE(added.connection && added.editor);
    STSConnection& sts = *added.connection;
    STSConnectionEditor& editor = *added.editor;
    test::switchOn(*editor.enabledSection());
    EXPECT_TRUE(sts.enabled());

    // JSON first in a new connection; Up picks plain text, Down JSON again.
    auto* format = editor.methodRow()->picker();
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Up);
    EXPECT_EQ(sts.method(), STSConnection::Method::ascii);
    EXPECT_TRUE(spinUntil([&] { return editor.cueObservationSection()->isHidden(); }, 2s));
    QTest::keyClick(format, Qt::Key_Down);
    EXPECT_EQ(sts.method(), STSConnection::Method::json);
    EXPECT_TRUE(spinUntil([&] { return !editor.cueObservationSection()->isHidden(); }, 2s));
    const auto port = test::freeUdpPort();
    test::typeAndCommit(editor.portRow()->field()->lineEdit(), QString::number(port));
    EXPECT_EQ(sts.port(), port);
    // Unloaded, loaded, started, unknown: the last is off in a new connection.
    const auto& states = editor.cueObservationSection()->toggles();
    ASSERT_EQ(states.size(), 4u);
    ASSERT_FALSE(states[3]->isChecked());
    // By the keyboard: the box is wider than its hit area.
    states[3]->setFocus();
    QTest::keyClick(states[3], Qt::Key_Space);
    EXPECT_TRUE(sts.observeStates().count(State::unknown));

    // The running handler takes the edits after the pause and reads the controller.
    const auto handler = [&] { return test::runningHandler<STSConnectionHandler>(app, ConnectionKind::sts); };
    ASSERT_TRUE(spinUntil([&] {
        const auto h = handler();
        return h && h->udpServer().boundPort() == std::optional<std::uint16_t>(std::uint16_t(port)) &&
               h->state().method == STSConnection::Method::json && h->state().observedCueStates.count(State::unknown);
    }, 10s)) << plainText(sts.info().status());
    test::MulticastSender sender("192.0.2.1");
    const auto datagram = test::stsJSONDatagram({{"1", "12", "Started", "Open"}}, "Stage left");
    EXPECT_TRUE(spinUntil([&] {
        sender.send("192.0.2.2", std::uint16_t(port), datagram);
        const auto h = handler();
        const auto info = h ? h->state().info : decltype(h->state().info){};
        return info && info->siliconTheatreScenery == QStringLiteral("Stage left");
    }, 10s));

    const auto [cue, elapsed] =
        test::addAndEditCueAndElapsed<STSCueWidget, STSCueWidgetEditor, STSElapsedWidget, STSElapsedWidgetEditor>(
            app, sts.id());
    ASSERT_TRUE(cue && elapsed);

    // The cue widget's playback rows are open, its connection sending JSON:
    // one playback followed, by the name typed.
    test::WidgetsPage page(*app.window->settingsWindow());
    ASSERT_TRUE(page.ready());
    auto* cueEditor = page.select<STSCueWidgetEditor>(cue->id());
    ASSERT_NE(cueEditor, nullptr);
    ASSERT_TRUE(cueEditor->playbacksRow()->isEnabled());
    EXPECT_TRUE(cueEditor->playbackRows()->advisory()->isHidden());
    auto* playbacks = cueEditor->playbacksRow()->picker();
    const int single = playbacks->findText(label(WidgetSTSObservePlaybacks::single));
    ASSERT_GE(single, 0);
    if (playbacks->currentIndex() != single) {
        playbacks->setCurrentIndex(single);
        Q_EMIT playbacks->activated(single);
    }
    EXPECT_EQ(cue->observePlaybacks(), WidgetSTSObservePlaybacks::single);
    ASSERT_TRUE(spinUntil([&] { return cueEditor->playbackRow()->isEnabled(); }, 2s));
    test::typeAndCommit(cueEditor->playbackRow()->field()->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(cue->playback(), QStringLiteral("2"));
    EXPECT_EQ(cue->customLabel(), QStringLiteral("Deck")) << "the playback edits leave the label";
    app.quit();
}

} // namespace
} // namespace sts_setup_run_test
} // namespace kestrin
