// The whole road of an ETC Response gateway's messages: a stand-in gateway
// written from the wire tables sends, from en-kt0 to en-kt1, a MIDI Show Control GO
// for cue 12.5 to a connection of the MIDI gateway and an SMPTE timecode full
// frame to a connection of the SMPTE gateway; the coordinator's handlers read
// them, the show-control and timecode widgets draw them and the recording
// engine burns both into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "families/etcresponse/model/ETCResponseConnectionHandler.h"
#include "families/etcresponse/model/ResponseGatewaySender.h"
#include "families/etcresponse/widgets/ETCResponseShowControlWidget.h"
#include "families/etcresponse/widgets/ETCResponseTimecodeWidget.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>


namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::ResponseGatewaySender;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;
constexpr const char* kt1 = "192.0.2.2";

class ETCResponseEndToEndTest : public test::EndToEndHomeTest {
protected:
    // A connection of the gateway added and enabled on en-kt1 at a free port,
    // and the coordinator's handler of it.
    struct Gateway {
        std::shared_ptr<ETCResponseConnection> connection;
        std::shared_ptr<ETCResponseConnectionHandler> handler;
        std::uint16_t port = 0;
    };
    static Gateway addGateway(AppCoordinator& coordinator, ResponseGateway model) {
        Gateway gateway;
        auto connection = std::dynamic_pointer_cast<ETCResponseConnection>(
            coordinator.portableSettings()->addConnection(ConnectionKind::etcResponse));
        gateway.port = test::freeUdpPort();
        if (!connection || !connection->setPort(gateway.port)) return gateway;
        connection->setModel(model);
        connection->setInterface(QStringLiteral("en-kt1"));
        connection->setEnabled(true);
        gateway.connection = connection;
        for (const auto& handler : coordinator.networkModel()->handlers(ConnectionKind::etcResponse))
            if (handler->connectionId() == connection->id())
                gateway.handler = std::dynamic_pointer_cast<ETCResponseConnectionHandler>(handler);
        return gateway;
    }
};

TEST_F(ETCResponseEndToEndTest, AShowControlGoAndSMPTETimecodeFromTheGatewaysAreBurntIntoTheMovie) {
    AppCoordinator coordinator;
    const auto midi = addGateway(coordinator, ResponseGateway::midi);
    const auto smpte = addGateway(coordinator, ResponseGateway::smpte);
    ASSERT_TRUE(midi.handler && smpte.handler);

    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto showControl =
        ETCResponseShowControlWidget::make(true, QPointF(10, 10), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    showControl->connection()->setConnectionId(midi.connection->id());
    showControl->setComposition(composition.get());
    auto timecode =
        ETCResponseTimecodeWidget::make(true, QPointF(10, 70), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    timecode->connection()->setConnectionId(smpte.connection->id());
    timecode->setComposition(composition.get());
    composition->setWidgets({showControl, timecode});
    composition->setWidgetsZOrder({showControl->id(), timecode->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    midi.handler->start();
    smpte.handler->start();
    ASSERT_TRUE(spinUntil([&] {
        return midi.connection->info().status() == ConnectionStatus::listening() &&
               smpte.connection->info().status() == ConnectionStatus::listening();
    }));

    const auto feeds = coordinator.networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] {
        return std::pair{test::feedText<ETCResponseShowControlWidgetHandler>(*feeds, midi.connection->id()),
                         test::feedText<ETCResponseTimecodeWidgetHandler>(*feeds, smpte.connection->id())};
    };
    const auto waiting = shown();

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    ResponseGatewaySender gateway;
    // GO, lighting, cue "12.5"; 30 fps non-drop 01:02:03:04. Sent again until
    // taken; repeats change nothing.
    const auto go = ResponseGatewaySender::showControl(0x01, 0x01, 0x01, {0x31, 0x32, 0x2E, 0x35});
    const auto position = ResponseGatewaySender::fullFrame(3, 1, 2, 3, 4);
    ASSERT_TRUE(spinUntil(
        [&] {
            gateway.send(kt1, midi.port, go);
            gateway.send(kt1, smpte.port, position);
            return midi.handler->showControl() && smpte.handler->timecode();
        },
        10s));
    ASSERT_TRUE(spinUntil([&] { return shown().first != waiting.first && shown().second != waiting.second; }))
        << shown().first.toStdString() << " / " << shown().second.toStdString();
    EXPECT_TRUE(shown().first.contains(QStringLiteral("12.5"))) << shown().first.toStdString();
    EXPECT_TRUE(shown().second.contains(QStringLiteral("01:02:03"))) << shown().second.toStdString();
    // A GO without its data cannot be decoded and leaves the cue shown.
    const auto refused = midi.handler->refusedDatagramCount();
    ASSERT_TRUE(spinUntil([&] {
        gateway.send(kt1, midi.port, "MIDI f0 7f 1 2 1 1 f7\r");
        return midi.handler->refusedDatagramCount() > refused;
    }, 10s));
    spinFor(200ms);
    EXPECT_TRUE(shown().first.contains(QStringLiteral("12.5"))) << shown().first.toStdString();

    spinFor(1000ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    midi.handler->stop();
    smpte.handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto message = midi.handler->showControl();
    const auto position0 = smpte.handler->timecode();
    ASSERT_TRUE(message && position0);
    EXPECT_EQ(message->command, MSCCommand::go);
    EXPECT_EQ(message->data, (std::vector<std::uint8_t>{0x31, 0x32, 0x2E, 0x35}));
    EXPECT_EQ((std::tuple{position0->h, position0->m, position0->s, position0->f}), (std::tuple{1, 2, 3, 4}));

    const Resolution resolution(width, height);
    const auto drawnShowControl = test::referenceLayer(*showControl, resolution, [&](WidgetHandler& h) {
        dynamic_cast<WidgetETCResponseShowControlHandler&>(h).update(*message);
    });
    const auto waitingShowControl = test::referenceLayer(*showControl, resolution);
    const auto drawnTimecode = test::referenceLayer(*timecode, resolution, [&](WidgetHandler& h) {
        dynamic_cast<WidgetETCResponseTimecodeHandler&>(h).update(position0);
    });
    const auto waitingTimecode = test::referenceLayer(*timecode, resolution);
    ASSERT_TRUE(drawnShowControl && waitingShowControl && drawnTimecode && waitingTimecode);
    test::expectFrameShowsCue(frame, *drawnShowControl, *waitingShowControl, "GO 12.5");
    test::expectFrameShowsCue(frame, *drawnTimecode, *waitingTimecode, "01:02:03:04");
}

} // namespace
} // namespace kestrin
