// The whole road of one ShowMotion cue: a stand-in controller written from
// the controller's message table multicasts running cue 12.5 out of en-kt0, the
// coordinator's ShowMotion handler reads it, the cue widget draws it and
// the recording engine burns it into the movie, which ffmpeg decodes; the
// elapsed widget counts from the cue's start in the recorded pictures. A
// flood of malformed datagrams changes nothing.
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/model/ShowMotionConnectionHandler.h"
#include "families/showmotion/widgets/ShowMotionCueWidget.h"
#include "families/showmotion/widgets/ShowMotionCueWidgetHandler.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"

#include "app/cuefeeds/CueElapsedShow.h"
#include "app/cuefeeds/CueFeedShow.h"
#include "app/cuefeeds/ElapsedFrames.h"
#include "support/MulticastSender.h"
#include "support/peers/ShowMotionControllerPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

class ShowMotionCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(ShowMotionCueEndToEndTest, ARunningCueFromTheControllerIsBurntIntoTheMovieAndTheElapsedTimeCounts) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto feed = test::addCueFeedOnV0<ShowMotionConnection, ShowMotionConnectionHandler>(
        coordinator, ConnectionKind::showMotion);
    const auto showMotion = feed.connection;
    const auto handler = feed.handler;
    ASSERT_TRUE(showMotion && handler);

    test::CueElapsedShow<ShowMotionCueWidget, ShowMotionElapsedWidget> show;
    ASSERT_TRUE(show.start(coordinator, showMotion->id(), ShowMotionCueWidget::Style::cueNumberLabel,
                           std::int64_t(ShowMotionElapsedCustomComponent::mmss)));
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return showMotion->info().status() == ConnectionStatus::listening(); }))
        << plainText(showMotion->info().status());
    ASSERT_TRUE(spinUntil([&] { return showMotion->multicastReady(); }));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] { return test::feedText<ShowMotionCueWidgetHandler>(*feeds, showMotion->id()); };
    const QString cueText = localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 12.5 Fly in");
    const QString movie = show.record(coordinator, [&] {
        test::MulticastSender sender("192.0.2.1");
        const auto datagram = test::showMotionDatagram("12.5", "Running", "Fly in");
        ASSERT_TRUE(spinUntil(
            [&] {
                sender.send("236.12.12.12", feed.port, datagram);
                return handler->state().latestCue.has_value();
            },
            10s));
        ASSERT_TRUE(spinUntil([&] { return shown() == cueText; })) << shown().toStdString();
        // A flood of malformed datagrams of another cue: dropped and counted.
        const std::string other = test::showMotionDatagram("99", "Running", "Other");
        const std::string hostile[] = {other.substr(0, other.size() - 1), "{\"showMotion\":1}",
                                       std::string(60000, '{'), "\xff\xfe"};
        for (int i = 0; i < 200; ++i) sender.send("236.12.12.12", feed.port, hostile[i % 4]);
        spinFor(300ms);
        EXPECT_EQ(shown(), cueText);
    });
    handler->stop();
    ASSERT_FALSE(movie.isEmpty());
    EXPECT_GT(handler->refusedDatagramCount(), 0u);

    const auto cue = handler->state().latestCue;
    ASSERT_TRUE(cue);
    show.expectLastFrameShowsCue(
        movie, home_, [&](WidgetHandler& h) { dynamic_cast<WidgetShowMotionCueHandler&>(h).update(*cue); }, "12.5");
    const Resolution resolution(show.width, show.height);
    test::expectMovieCountsSeconds(movie, home_, *show.elapsed, resolution, 4, 2, [](WidgetHandler& h, int seconds) {
        auto& e = dynamic_cast<ShowMotionElapsedWidgetHandler&>(h);
        const ShowMotionTime start{};
        e.setClock([=] { return start + std::chrono::seconds(seconds) + 500ms; });
        e.updateElapsed(ShowMotionCue{QStringLiteral("1"), start, QString(), ShowMotionPlayback::State::running});
        e.tick({});
    });
}

} // namespace
} // namespace kestrin
