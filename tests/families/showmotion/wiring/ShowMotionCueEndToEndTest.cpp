// The whole road of one ShowMotion cue: a stand-in controller written from
// the controller's message table multicasts running cue 12.5 out of v0, the
// coordinator's ShowMotion handler reads it, the cue widget draws it and
// the recording engine burns it into the movie, which ffmpeg decodes; the
// elapsed widget counts from the cue's start in the recorded pictures. A
// flood of malformed datagrams changes nothing.
#include "app/AppCoordinator.h"
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/model/ShowMotionConnectionHandler.h"
#include "families/showmotion/widgets/ShowMotionCueWidget.h"
#include "families/showmotion/widgets/ShowMotionCueWidgetHandler.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/CueFeedShow.h"
#include "app/cuefeeds/ElapsedFrames.h"
#include "models/layout/TextHandlerFixture.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/peers/ShowMotionControllerPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class ShowMotionCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(ShowMotionCueEndToEndTest, ARunningCueFromTheControllerIsBurntIntoTheMovieAndTheElapsedTimeCounts) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    const auto feed = test::addCueFeedOnV0<ShowMotionConnection, ShowMotionConnectionHandler>(
        coordinator, ConnectionKind::showMotion);
    const auto showMotion = feed.connection;
    const auto handler = feed.handler;
    ASSERT_TRUE(showMotion && handler);
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = ShowMotionCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(showMotion->id());
    widget->setStyle(ShowMotionCueWidget::Style::cueNumberLabel);
    widget->setComposition(composition.get());
    // Whole seconds alone and large, so each recorded picture names one.
    auto elapsed = ShowMotionElapsedWidget::make(true, QPointF(10, 90), QSizeF(200, 40), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(showMotion->id());
    test::setCustomPiecesOf(*elapsed, {std::int64_t(ShowMotionElapsedCustomComponent::mmss)});
    elapsed->setStyle(ShowMotionElapsedWidget::Style::custom);
    elapsed->textFormat()->setFontSize({144});
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed});
    composition->setWidgetsZOrder({widget->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.snapshotImage(); }, 10s));
    document->activateComposition(composition->id(), std::nullopt);

    coordinator.compositionModel()->start();
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return showMotion->info().status() == ConnectionStatus::listening(); }))
        << plainText(showMotion->info().status());
    ASSERT_TRUE(spinUntil([&] { return showMotion->multicastReady(); }));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const auto datagram = test::showMotionDatagram("12.5", "Running", "Fly in");
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send("236.12.12.12", feed.port, datagram);
            return handler->state().latestCue.has_value();
        },
        10s));
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString cueText = localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 12.5 Fly in");
    ASSERT_TRUE(spinUntil([&] { return test::feedText<ShowMotionCueWidgetHandler>(*feeds, showMotion->id()) == cueText; }))
        << test::feedText<ShowMotionCueWidgetHandler>(*feeds, showMotion->id()).toStdString();

    // A flood of malformed datagrams of another cue: dropped and counted.
    const std::string other = test::showMotionDatagram("99", "Running", "Other");
    const std::string hostile[] = {other.substr(0, other.size() - 1), "{\"showMotion\":1}", std::string(60000, '{'),
                                   "\xff\xfe"};
    for (int i = 0; i < 200; ++i) sender.send("236.12.12.12", feed.port, hostile[i % 4]);
    spinFor(300ms);
    EXPECT_EQ(test::feedText<ShowMotionCueWidgetHandler>(*feeds, showMotion->id()), cueText);

    spinFor(2500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();
    EXPECT_GT(handler->refusedDatagramCount(), 0u);

    const QString movie = recording.lastRecordingPath();
    const QImage frame = test::lastMovieFrame(movie, home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << movie.toStdString();
    const auto cue = handler->state().latestCue;
    ASSERT_TRUE(cue);
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height),
                                            [&](WidgetHandler& h) { dynamic_cast<WidgetShowMotionCueHandler&>(h).update(*cue); });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "12.5");

    test::expectMovieCountsSeconds(movie, home_, *elapsed, Resolution(width, height), 4, 2,
                                   [](WidgetHandler& h, int seconds) {
                                       auto& e = dynamic_cast<ShowMotionElapsedWidgetHandler&>(h);
                                       const ShowMotionTime start{};
                                       e.setClock([=] { return start + std::chrono::seconds(seconds) + 500ms; });
                                       e.updateElapsed(ShowMotionCue{QStringLiteral("1"), start, QString(),
                                                                     ShowMotionPlayback::State::running});
                                       e.tick({});
                                   });
}

} // namespace
} // namespace kestrin
