// The whole road of one Absolute cue: a sender written from the controller's
// datagram tables multicasts cue 5 out of en-kt0, the coordinator's Absolute
// handler reads it, the Absolute cue widget draws it and the recording
// engine burns it into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/absolute/widgets/AbsoluteCueWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/CueFeedShow.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include "foundation/LocalizedStringResource.h"

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace absolute_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// Small enough that Qt converts the photo's image on one thread: its
// conversion threads hand memory over through locks the race checker cannot see.
constexpr int width = 320;
constexpr int height = 180;

class AbsoluteCueEndToEndTest : public test::DesktopHomeTest {};

TEST_F(AbsoluteCueEndToEndTest, ACueFromTheControllerIsBurntIntoTheMovie) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto feed =
        test::addCueFeedOnV0<AbsoluteConnection, AbsoluteConnectionHandler>(coordinator, ConnectionKind::absolute);
    ASSERT_TRUE(feed.connection);
    ASSERT_TRUE(feed.handler);
    const auto absolute = feed.connection;
    const auto handler = feed.handler;
    const auto port = feed.port;

    auto widget = AbsoluteCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(absolute->id());
    widget->setPlaybacksString(QStringLiteral("1"));
    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    widget->setComposition(composition.get());
    auto io = AbsoluteIOWidget::make(true, QPointF(10, 100), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    io->connection()->setConnectionId(absolute->id());
    io->setIOVariableNamesString(QStringLiteral("House, Stage"));
    io->setComposition(composition.get());
    auto elapsed = AbsoluteElapsedWidget::make(true, QPointF(10, 60), QSizeF(280, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(absolute->id());
    elapsed->setPlaybacksString(QStringLiteral("1"));
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed, io});
    composition->setWidgetsZOrder({widget->id(), elapsed->id(), io->id()});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    // The camera's resolution picks the first composition of its size, which
    // may be one a show saved by an earlier test brought along.
    document->activateComposition(composition->id(), std::nullopt);

    // The composition model's heartbeat drives the elapsed widget.
    coordinator.compositionModel()->start();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return absolute->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(absolute->multicastReady());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const std::string datagram =
        R"({"absoluteMotionControl":"AMC","currentCue":{"number":"5","label":"Open",)"
        R"("playback":{"1":{"state":"running"}}},"io":[{"name":"House","enabled":true}]})";
    // Sent again until taken; repeats of the same datagram change nothing.
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("236.14.14.14", port, datagram);
            return handler->state().cue.has_value();
        },
        10s));
    // The I/O widget follows from the same datagram.
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString ioText = QStringLiteral("House: ") + AbsoluteIOWidgetHandler::enabledText() +
                           QStringLiteral(", Stage: ") + AbsoluteIOWidgetHandler::unknownText();
    EXPECT_TRUE(spinUntil([&] { return test::feedText<AbsoluteIOWidgetHandler>(*feeds, absolute->id()) == ioText; }));
    // The elapsed widget counts from the playback's start on the heartbeat.
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    QString elapsedText;
    EXPECT_TRUE(spinUntil([&] {
        elapsedText = test::feedText<AbsoluteElapsedWidgetHandler>(*feeds, absolute->id());
        if (!elapsedText.startsWith(title)) return false;
        if (firstTime.isEmpty()) firstTime = elapsedText;
        return elapsedText != firstTime;
    })) << firstTime.toStdString() << " / " << elapsedText.toStdString();
    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto cue = handler->state().cue;
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->currentCueNumber, QStringLiteral("5"));
    const auto shown = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetAbsoluteCueHandler&>(h).update(*cue);
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(shown && waiting);
    test::expectFrameShowsCue(frame, *shown, *waiting, "5");
}

} // namespace
} // namespace absolute_cue_end_to_end_test
} // namespace kestrin
