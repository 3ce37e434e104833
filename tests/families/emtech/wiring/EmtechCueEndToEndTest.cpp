// The whole road of one Emtech cue: a sender written from the controller's
// datagram tables multicasts player 1's cue out of en-kt0, the coordinator's
// Emtech handler reads it, the Emtech cue widget draws it and the recording
// engine burns it into the movie, which ffmpeg decodes. The elapsed and
// input/output widgets follow from the same datagram.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "families/emtech/widgets/EmtechIOWidgetHandler.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "families/emtech/model/EmtechConnectionHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/CueFeedShow.h"
#include "foundation/LocalizedStringResource.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace emtech_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// Small enough that Qt converts the photo's image on one thread: its
// conversion threads hand memory over through locks the race checker cannot see.
constexpr int width = 320;
constexpr int height = 180;

class EmtechCueEndToEndTest : public test::DesktopHomeTest {};

TEST_F(EmtechCueEndToEndTest, APlayersCueFromTheControllerIsBurntIntoTheMovie) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto feed =
        test::addCueFeedOnV0<EmtechConnection, EmtechConnectionHandler>(coordinator, ConnectionKind::emtech);
    ASSERT_TRUE(feed.connection);
    ASSERT_TRUE(feed.handler);
    const auto emtech = feed.connection;
    const auto handler = feed.handler;
    const auto port = feed.port;

    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = EmtechCueWidget::make(true, QPointF(10, 10), QSizeF(280, 40), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(emtech->id());
    widget->setStyle(EmtechCueWidget::Style::cueNumberLabelStatus);
    widget->setComposition(composition.get());
    auto elapsed = EmtechElapsedWidget::make(true, QPointF(10, 60), QSizeF(280, 30), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(emtech->id());
    elapsed->setComposition(composition.get());
    auto io = EmtechIOWidget::make(true, QPointF(10, 100), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    io->connection()->setConnectionId(emtech->id());
    io->setIOVariableNamesString(QStringLiteral("Lift, Trap"));
    io->setComposition(composition.get());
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
    ASSERT_TRUE(spinUntil([&] { return emtech->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(emtech->multicastReady());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const std::string datagram =
        R"({"empireTechnicalFabricationConsole":"ETFC","playbacks":[{"ID":2,"cue":"9","label":"Low","active":false},)"
        R"({"ID":1,"cue":"5","label":"Open","active":true}],"axes":[{"name":"Lift","enabled":true}]})";
    // Sent again until taken; repeats of the same datagram change nothing.
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("236.15.15.15", port, datagram);
            return handler->records().info.has_value();
        },
        10s));
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString ioText = QStringLiteral("Lift: ") + EmtechIOWidgetHandler::enabledText() + QStringLiteral(", Trap: ") +
                           EmtechIOWidgetHandler::unknownText();
    EXPECT_TRUE(spinUntil([&] { return test::feedText<EmtechIOWidgetHandler>(*feeds, emtech->id()) == ioText; }));
    // The elapsed widget counts from the cue's arrival on the heartbeat.
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    QString elapsedText;
    EXPECT_TRUE(spinUntil([&] {
        elapsedText = test::feedText<EmtechElapsedWidgetHandler>(*feeds, emtech->id());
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
    const auto records = handler->records();
    ASSERT_EQ(records.cues.size(), 2u);
    const auto cue = records.cues.front(); // player 1: active comes first
    EXPECT_EQ(cue.number, QStringLiteral("5"));
    const auto shown = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetEmtechCueHandler&>(h).update(cue);
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(shown && waiting);
    test::expectFrameShowsCue(frame, *shown, *waiting, "5");
}

} // namespace
} // namespace emtech_cue_end_to_end_test
} // namespace kestrin
