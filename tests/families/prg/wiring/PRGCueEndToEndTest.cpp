// The whole road of one PRG cue: a stand-in console laid out from the
// console's datagram format multicasts cue 12.5 out of en-kt0, the
// coordinator's PRG handler reads it, the cue widget draws it and the
// recording engine burns it into the movie, which ffmpeg decodes; the
// elapsed widget counts from the cue's arrival in the recorded pictures. A
// flood of datagrams cut short changes nothing.
#include "families/prg/model/PRGConnection.h"
#include "families/prg/model/PRGConnectionHandler.h"
#include "families/prg/widgets/PRGCueWidget.h"
#include "families/prg/widgets/PRGCueWidgetHandler.h"
#include "families/prg/widgets/PRGElapsedWidget.h"
#include "families/prg/widgets/PRGElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"

#include "app/cuefeeds/CueElapsedShow.h"
#include "app/cuefeeds/ElapsedFrames.h"
#include "support/MulticastSender.h"
#include "support/peers/PRGConsolePeer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// A console and group of its own: test programs run side by side.
constexpr std::int64_t console = 5;
constexpr const char* group = "224.168.100.25";

class PRGCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(PRGCueEndToEndTest, ACueFromTheConsoleIsBurntIntoTheMovieAndTheElapsedTimeCounts) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto prg =
        std::dynamic_pointer_cast<PRGConnection>(coordinator.portableSettings()->addConnection(ConnectionKind::prg));
    ASSERT_TRUE(prg);
    prg->setInterface(QStringLiteral("en-kt0"));
    prg->setHostname(QString::fromLatin1(group));
    prg->setConsoleNumber(console);
    prg->setEnabled(true);
    const auto handlers = network->handlers(ConnectionKind::prg);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<PRGConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    test::CueElapsedShow<PRGCueWidget, PRGElapsedWidget> show;
    ASSERT_TRUE(show.start(coordinator, prg->id(), PRGCueWidget::Style::cueNumberLabel,
                           std::int64_t(PRGElapsedCustomComponent::mmss)));
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return prg->info().status() == ConnectionStatus::listening(); }))
        << plainText(prg->info().status());
    ASSERT_TRUE(spinUntil([&] { return prg->multicastReady(); }));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] { return test::feedText<PRGCueWidgetHandler>(*feeds, prg->id()); };
    const QString cueText = localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 12.5 Go");
    const QString movie = show.record(coordinator, [&] {
        test::MulticastSender sender("192.0.2.1");
        const auto port = static_cast<std::uint16_t>(prg->port());
        test::PRGConsoleDatagram datagram;
        datagram.cueHundredths = 1250;
        datagram.description = "Go";
        ASSERT_TRUE(spinUntil(
            [&] {
                sender.send(group, port, datagram.bytes());
                return handler->state().cue.has_value();
            },
            10s));
        ASSERT_TRUE(spinUntil([&] { return shown() == cueText; })) << shown().toStdString();
        // A flood of datagrams cut short, of another cue: dropped and counted.
        test::PRGConsoleDatagram other = datagram;
        other.cueHundredths = 9900;
        other.description = "Other";
        for (int i = 0; i < 200; ++i) sender.send(group, port, other.bytes().substr(0, std::size_t(i % 139)));
        spinFor(300ms);
        EXPECT_EQ(shown(), cueText);
    });
    handler->stop();
    ASSERT_FALSE(movie.isEmpty());
    EXPECT_GT(handler->refusedDatagramCount(), 0u);

    const auto cue = handler->state().cue;
    ASSERT_TRUE(cue);
    show.expectLastFrameShowsCue(
        movie, home_, [&](WidgetHandler& h) { dynamic_cast<WidgetPRGCueHandler&>(h).update(*cue); }, "12.5");
    const Resolution resolution(show.width, show.height);
    test::expectMovieCountsSeconds(movie, home_, *show.elapsed, resolution, 4, 2, [](WidgetHandler& h, int seconds) {
        auto& e = dynamic_cast<PRGElapsedWidgetHandler&>(h);
        const PRGTime start{};
        e.setClock([=] { return start + std::chrono::seconds(seconds) + 500ms; });
        e.update(PRGCueProvider{QStringLiteral("1"), start, QString(), std::nullopt});
        e.tick({});
    });
}

} // namespace
} // namespace kestrin
