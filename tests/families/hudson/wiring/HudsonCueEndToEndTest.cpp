// The whole road of one Hudson cue: a sender written from the controller's
// datagram tables multicasts cue 5 out of en-kt0, the coordinator's Hudson
// handler reads it, the Hudson cue widget draws it and the recording engine
// burns it into the movie, which ffmpeg decodes; the elapsed widget counts
// from the cue's start. A flood of hostile datagrams in between is dropped
// and leaves both widgets as they were.
#include "app/AppCoordinator.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/SupportRoot.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/hudson/widgets/HudsonCueWidget.h"
#include "families/hudson/widgets/HudsonCueWidgetHandler.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "families/hudson/model/HudsonConnectionHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/CueFeedShow.h"

#include <gtest/gtest.h>

#include <QDir>


namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace hudson_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// Small enough that Qt converts the photo's image on one thread: its
// conversion threads hand memory over through locks the race checker cannot see.
constexpr int width = 320;
constexpr int height = 180;

// A show saved by another test would come back with its compositions; none
// is left for the next one either.
class HudsonCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(HudsonCueEndToEndTest, ACueFromTheControllerIsBurntIntoTheMovieAndHostileDatagramsChangeNothing) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto feed =
        test::addCueFeedOnV0<HudsonConnection, HudsonConnectionHandler>(coordinator, ConnectionKind::hudson);
    ASSERT_TRUE(feed.connection);
    ASSERT_TRUE(feed.handler);
    const auto hudson = feed.connection;
    const auto handler = feed.handler;
    const auto port = feed.port;

    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = HudsonCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(hudson->id());
    widget->setStyle(HudsonCueWidget::Style::cueNumberLabel);
    widget->setComposition(composition.get());
    auto elapsed = HudsonElapsedWidget::make(true, QPointF(10, 80), QSizeF(280, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(hudson->id());
    elapsed->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed});
    composition->setWidgetsZOrder({widget->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));

    coordinator.compositionModel()->start();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return hudson->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(hudson->multicastReady());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const std::string datagram =
        R"({"hudsonScenic":"HS 2","playback":{"1":{"cue":5,"state":"Running","label":"Open"},)"
        R"("2":{"cue":9,"state":"Loaded","label":"Next"}}})";
    // Sent again until taken; repeats of the same datagram change nothing.
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("236.11.11.11", port, datagram);
            return !handler->state().tracking.cues.empty();
        },
        10s));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] {
        return std::pair{test::feedText<HudsonCueWidgetHandler>(*feeds, hudson->id()),
                         test::feedText<HudsonElapsedWidgetHandler>(*feeds, hudson->id())};
    };
    const QString cueText = localized("WIDGET_HUDSON_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 5.0 Open");
    ASSERT_TRUE(spinUntil([&] { return shown().first == cueText; })) << shown().first.toStdString();
    // The elapsed widget counts from the cue's start on the heartbeat.
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    EXPECT_TRUE(spinUntil([&] {
        const auto text = shown().second;
        if (!text.startsWith(title)) return false;
        if (firstTime.isEmpty()) firstTime = text;
        return text != firstTime;
    })) << firstTime.toStdString() << " / " << shown().second.toStdString();

    // Hostile datagrams: dropped, counted, and the widgets keep their last good state.
    const std::string hostile[] = {
        R"({"hudsonScenic":"HS","playback":{"1":{"cue":"6","state":"Running","label":"Wrong"}}})",
        R"({"hudsonScenic":"HS","playback":{"1":)" + std::string(100, '[') + "]}}",
        R"({"hudsonScenic":"HS","pad":")" + std::string(40000, 'x') + R"(","playback":{}})",
        "not json at all",
    };
    for (int i = 0; i < 400; ++i) sender.send("236.11.11.11", port, hostile[i % 4]);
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
    ASSERT_TRUE(tracking.latestCue);
    const auto cue = HudsonCueTracking::cueFor(tracking.cues, tracking.latestCue, widget->playback());
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->number, QStringLiteral("5.0"));
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetHudsonCueHandler&>(h).update(*cue);
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "5");
}

} // namespace
} // namespace hudson_cue_end_to_end_test
} // namespace kestrin
