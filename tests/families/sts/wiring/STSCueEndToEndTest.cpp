// The whole road of one STS cue: a controller written from the message
// tables sends playback 1's cue 12 to the port, the coordinator's STS
// handler reads it, the STS cue widget draws it and the recording engine
// burns it into the movie, which ffmpeg decodes; the elapsed widget counts
// from the cue's start. Hostile datagrams in between are dropped and leave
// both widgets as they were.
#include "app/AppCoordinator.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/sts/model/STSConnectionHandler.h"
#include "families/sts/widgets/STSCueWidget.h"
#include "families/sts/widgets/STSCueWidgetHandler.h"
#include "families/sts/widgets/STSElapsedWidget.h"
#include "families/sts/widgets/STSElapsedWidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/peers/STSControllerPeer.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/CueFeedShow.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sts_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class STSCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(STSCueEndToEndTest, ACueFromTheControllerIsBurntIntoTheMovieAndHostileDatagramsChangeNothing) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto feed = test::addCueFeedOnV0<STSConnection, STSConnectionHandler>(coordinator, ConnectionKind::sts);
    ASSERT_TRUE(feed.connection);
    ASSERT_TRUE(feed.handler);
    const auto sts = feed.connection;
    const auto handler = feed.handler;

    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = STSCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(sts->id());
    widget->setStyle(STSCueWidget::Style::cueNumberLabel);
    widget->setComposition(composition.get());
    auto elapsed = STSElapsedWidget::make(true, QPointF(10, 80), QSizeF(280, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(sts->id());
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed});
    composition->setWidgetsZOrder({widget->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));

    coordinator.compositionModel()->start();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return sts->info().status() == ConnectionStatus::listening(); }));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const auto datagram = test::stsJSONDatagram({{"2", "3", "Loaded", "Next"}, {"1", "12", "Started", "Open"}});
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("192.0.2.2", feed.port, datagram);
            return handler->state().info.has_value();
        },
        10s));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] {
        return std::pair{test::feedText<STSCueWidgetHandler>(*feeds, sts->id()),
                         test::feedText<STSElapsedWidgetHandler>(*feeds, sts->id())};
    };
    const QString cueText = localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 12 Open");
    ASSERT_TRUE(spinUntil([&] { return shown().first == cueText; })) << shown().first.toStdString();
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    EXPECT_TRUE(spinUntil([&] {
        const auto text = shown().second;
        if (!text.startsWith(title)) return false;
        if (firstTime.isEmpty()) firstTime = text;
        return text != firstTime;
    })) << firstTime.toStdString() << " / " << shown().second.toStdString();

    const std::string hostile[] = {
        R"({"siliconTheatreScenery":"S","playback":{"1":{"cue":13,"state":"Started","label":"Wrong"}}})",
        R"({"siliconTheatreScenery":"S","playback":{"1":)" + std::string(100, '[') + "]}}",
        std::string(40000, 'x'),
        "Standby",
    };
    for (int i = 0; i < 400; ++i) sender.send("192.0.2.2", feed.port, hostile[i % 4]);
    EXPECT_TRUE(spinUntil([&] { return handler->refusedDatagramCount() >= 40; }, 10s));
    spinFor(300ms);
    EXPECT_EQ(shown().first, cueText);
    EXPECT_TRUE(shown().second.startsWith(title));

    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto tracking = handler->state().tracking;
    const auto cue = STSConnectionHandler::Tracking::cueFor(tracking.cues, tracking.latestCue, widget->playback());
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->number, QStringLiteral("12"));
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetSTSCueHandler&>(h).update(*cue);
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "12");
}

} // namespace
} // namespace sts_cue_end_to_end_test
} // namespace kestrin
