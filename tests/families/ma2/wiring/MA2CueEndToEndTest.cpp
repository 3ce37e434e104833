// The whole road of one grandMA2 cue: a stand-in console sends a GO of cue 5
// on executor 5, page 1 from en-kt0 to the coordinator's grandMA2 handler on en-kt1,
// or as MIDI System Exclusive from a JACK client to its virtual input;
// the cue widget following that executor draws it and the recording engine
// burns it into the movie, which ffmpeg decodes; the elapsed widget counts
// from the GO. A message of another device is kept from the widgets and the
// MIDI actions, the filtered device's message reaches the actions, and a
// flood of hostile datagrams changes nothing.
#include "app/AppCoordinator.h"
#include "families/ma2/model/MA2ConnectionHandler.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "families/ma2/widgets/MA2CueWidget.h"
#include "families/ma2/widgets/MA2CueWidgetHandler.h"
#include "families/ma2/widgets/MA2ElapsedWidget.h"
#include "families/ma2/widgets/MA2ElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/SupportRoot.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "families/ma2/model/MA2ConsoleSender.h"
#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"
#include "support/MIDITestPeer.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma2_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::MA2ConsoleSender;
using test::spinFor;
using test::spinUntil;
using O = WidgetMA2ObserveExecutors;

constexpr int width = 320;
constexpr int height = 180;
constexpr const char* kt1 = "192.0.2.2";

class MA2CueEndToEndTest : public test::EndToEndHomeTest {
protected:
    void runShow(bool overMIDI);
};

// The same show with its messages on a JACK peer, which only the plain tree
// runs: the server drops a client the checkers slow past its cycle.
class MA2CueJackEndToEndTest : public MA2CueEndToEndTest {};

void MA2CueEndToEndTest::runShow(bool overMIDI) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto midi = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    if (overMIDI) {
        network->provide<MIDIService>(midi);
        midi->start();
        ASSERT_TRUE(midi->isStarted()) << "no JACK server (scripts/test-services starts one)";
    }
    auto* document = coordinator.portableSettings();
    const auto ma2 = std::dynamic_pointer_cast<MA2Connection>(document->addConnection(ConnectionKind::ma2));
    ASSERT_TRUE(ma2);
    const auto port = test::freeUdpPort();
    const std::string portName = "grandMA2 show " + std::to_string(::getpid());
    if (overMIDI) {
        ma2->info().setName(QString::fromStdString(portName));
        ma2->setMethod(MA2Connection::Method::midiInput);
    } else {
        ma2->setPort(port);
        ma2->setInterface(QStringLiteral("en-kt1"));
    }
    ma2->setMSC({MSCDeviceID::device(3)});
    ma2->setEnabled(true);
    const auto handlers = network->handlers(ConnectionKind::ma2);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<MA2ConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = MA2CueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(ma2->id());
    widget->setObserveExecutors(O::executorPage);
    widget->setExecutor(5);
    widget->setPage(1);
    widget->setComposition(composition.get());
    auto elapsed = MA2ElapsedWidget::make(true, QPointF(10, 80), QSizeF(300, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(ma2->id());
    elapsed->setObserveExecutors(O::executorPage);
    elapsed->setExecutor(5);
    elapsed->setPage(1);
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed});
    composition->setWidgetsZOrder({widget->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));

    coordinator.compositionModel()->start();
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return ma2->info().status() == ConnectionStatus::listening(); }))
        << plainText(ma2->info().status());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    MA2ConsoleSender console;
    test::MIDITestPeer peer;
    if (overMIDI) {
        ASSERT_TRUE(peer.connect(portName));
    }
    const auto send = [&](const MA2ConsoleSender::Bytes& message) {
        if (overMIDI)
            peer.send(message);
        else
            console.send(kt1, port, MA2ConsoleSender::datagram(message));
    };
    const auto goOn = [](unsigned device, const std::string& cue) {
        return MA2ConsoleSender::showControl(device, 0x01, 0x01, MA2ConsoleSender::cueOn(cue, "5.1"));
    };
    // Another device first: neither shown nor acted on.
    send(goOn(4, "9"));
    ASSERT_TRUE(spinUntil(
        [&] {
            // A JACK connection may carry nothing for a while after it is made.
            send(goOn(3, "5"));
            return handler->state().executorsCue().count(MA2Executor{1, 5}) > 0;
        },
        10s));
    const MA2Cue cue = handler->state().executorsCue().at(MA2Executor{1, 5});
    EXPECT_EQ(cue.number, QStringLiteral("5"));
    EXPECT_TRUE(spinUntil([&] { return coordinator.midiActionsProcessor().lastMSC().has_value(); }, 5s));
    if (const auto last = coordinator.midiActionsProcessor().lastMSC()) {
        EXPECT_EQ(last->deviceId, 3);
    }

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] {
        return std::pair{test::feedText<MA2CueWidgetHandler>(*feeds, ma2->id()),
                         test::feedText<MA2ElapsedWidgetHandler>(*feeds, ma2->id())};
    };
    const QString cueText = QStringLiteral("5.1 GO 5");
    ASSERT_TRUE(spinUntil([&] { return shown().first == cueText; })) << shown().first.toStdString();
    // The elapsed widget counts from the GO on the heartbeat.
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    EXPECT_TRUE(spinUntil([&] {
        const auto text = shown().second;
        if (!text.contains(title)) return false;
        if (firstTime.isEmpty()) firstTime = text;
        return text != firstTime;
    })) << firstTime.toStdString() << " / " << shown().second.toStdString();

    // Hostile messages: dropped, counted, and the widgets keep their last good state.
    if (overMIDI) {
        auto cut = goOn(3, "6");
        cut.resize(5);
        cut.push_back(0xF7);
        MA2ConsoleSender::Bytes oversized{0xF0, 0x7F, 0x03, 0x02, 0x01, 0x01};
        oversized.insert(oversized.end(), 600, '1');
        oversized.push_back(0xF7);
        const MA2ConsoleSender::Bytes hostile[] = {
            cut, oversized, MA2ConsoleSender::showControl(3, 0x0F, 0x01, MA2ConsoleSender::text("6"))};
        // Paced: a JACK port carries a bounded number of bytes per cycle.
        for (int i = 0; i < 120; ++i) {
            send(hostile[i % 3]);
            spinFor(2ms);
        }
    } else {
        std::string wrongHeader = MA2ConsoleSender::datagram(goOn(3, "6"));
        wrongHeader[2] = 'B';
        const std::string hostile[] = {
            wrongHeader, MA2ConsoleSender::datagram(goOn(3, "6")).substr(0, 14),
            MA2ConsoleSender::datagram(std::vector<std::uint8_t>(600, 0xF0)),
            MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(3, 0x0F, 0x01, MA2ConsoleSender::text("6")))};
        for (int i = 0; i < 400; ++i) console.send(kt1, port, hostile[i % 4]);
    }
    EXPECT_TRUE(spinUntil([&] { return handler->refusedCount() >= (overMIDI ? 120u : 40u); }, 10s))
        << handler->refusedCount();
    spinFor(300ms);
    EXPECT_EQ(shown().first, cueText);
    EXPECT_TRUE(shown().second.contains(title));

    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetMA2CueFeed&>(h).update(cue, MA2Executor{1, 5});
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "5");
}

TEST_F(MA2CueEndToEndTest, AGoOnAnExecutorIsBurntIntoTheMovieAndReachesTheActions) { runShow(false); }

TEST_F(MA2CueJackEndToEndTest, AGoOnTheVirtualInputIsBurntIntoTheMovieAndReachesTheActions) { runShow(true); }

} // namespace
} // namespace ma2_cue_end_to_end_test
} // namespace kestrin
