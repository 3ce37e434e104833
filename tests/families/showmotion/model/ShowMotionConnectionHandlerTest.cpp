// The ShowMotion connection handler against a controller written from the
// message table, inside the test namespace: the group joined on the chosen
// interface, the latest and elapsed cues with their times, the observed
// states pushed from the settings, the refresh, and a flood of bad datagrams.
#include "families/showmotion/model/ShowMotionConnectionHandler.h"

#include "support/CueFeedHandlerFixture.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/peers/ShowMotionControllerPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace show_motion_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using test::appLinesSince;
using test::showMotionDatagram;
using test::spinUntil;
using State = ShowMotionPlayback::State;

constexpr const char* group = "236.12.12.12";

class FakeCueWidget : public WidgetShowMotionCueHandler {
public:
    void update(const ShowMotionCue& cue) override { cues_.add(cue); }
    std::vector<ShowMotionCue> cues() const { return cues_.all(); }

private:
    test::RecordedUpdates<ShowMotionCue> cues_;
};

struct Elapsed {
    std::optional<ShowMotionTime> lastCue;
    std::optional<double> previousTime;
};

class FakeElapsedWidget : public WidgetShowMotionElapsedHandler {
public:
    void updateElapsed(const ShowMotionCue& cue) override { cues_.add(cue); }
    void setElapsed(std::optional<ShowMotionTime> lastCue, std::optional<double> previousTime) override {
        elapsed_.add(Elapsed{lastCue, previousTime});
    }
    std::vector<ShowMotionCue> cues() const { return cues_.all(); }
    std::vector<Elapsed> elapsed() const { return elapsed_.all(); }

private:
    test::RecordedUpdates<ShowMotionCue> cues_;
    test::RecordedUpdates<Elapsed> elapsed_;
};

class ShowMotionHandlerTest
    : public test::CueFeedHandlerFixture<ShowMotionConnection, ShowMotionConnectionHandler, ConnectionKind::showMotion> {
protected:
    void SetUp() override {
        auto made = makeShowMotionConnection();
        made->info().setName(QStringLiteral("Flying"));
        setUpConnection(std::move(made));
        if (HasFatalFailure()) return;
        feeds->add(connection->id(), cueWidget);
        feeds->add(connection->id(), elapsedWidget);
        feeds->add(QUuid::createUuid(), otherConnection);
        linesBefore = test::appLines().size();
    }
    // Sent again until the handler has taken it.
    bool sendUntilTaken(const std::string& text) {
        const auto wanted = ShowMotionMessages::decodeDatagram(
            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return spinUntil([&] {
            sender.send(group, port, text);
            return handler->state().info == wanted;
        }, 3000ms);
    }
    void drain() {
        ShowMotionConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }

    std::shared_ptr<FakeCueWidget> cueWidget = std::make_shared<FakeCueWidget>();
    std::shared_ptr<FakeElapsedWidget> elapsedWidget = std::make_shared<FakeElapsedWidget>();
    std::shared_ptr<FakeCueWidget> otherConnection = std::make_shared<FakeCueWidget>();
};

TEST_F(ShowMotionHandlerTest, RunningCuesAreTimedAndObservedStatesReachTheCueWidget) {
    startHandler();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{group}));
    EXPECT_EQ(
        appLinesSince(linesBefore, "[Network] Listening for ShowMotion using UDP for connection listening (").size(),
        1u);

    // A loaded cue is neither observed nor timed: nothing to show yet.
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("2", "Loaded", "Pre")));
    drain();
    EXPECT_TRUE(cueWidget->cues().empty());
    EXPECT_TRUE(elapsedWidget->cues().empty());

    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("1", "Running", "Fly in")));
    drain();
    ASSERT_EQ(cueWidget->cues().size(), 1u);
    EXPECT_EQ(cueWidget->cues()[0].number, QStringLiteral("1.0"));
    EXPECT_EQ(cueWidget->cues()[0].state, State::running);
    ASSERT_EQ(elapsedWidget->cues().size(), 1u);
    const auto first = elapsedWidget->cues()[0].received;
    EXPECT_TRUE(otherConnection->cues().empty());

    // The same cue completing keeps its time and makes no transition.
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("1.0", "Completed", "Fly in")));
    drain();
    EXPECT_EQ(elapsedWidget->cues().back().received, first);
    EXPECT_EQ(elapsedWidget->cues().back().state, State::completed);
    EXPECT_FALSE(handler->state().previousTransition);

    // An unknown state is a fault: shown, not timed.
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("9", "Paused", "Stuck")));
    drain();
    EXPECT_EQ(cueWidget->cues().back().state, State::systemFault);
    EXPECT_EQ(elapsedWidget->cues().back().number, QStringLiteral("1.0"));

    test::spinFor(20ms);
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("2", "Running", "Fly out")));
    drain();
    const auto state = handler->state();
    ASSERT_TRUE(state.previousTransition);
    EXPECT_EQ(state.previousTransition->previousCue.number, QStringLiteral("1.0"));
    EXPECT_EQ(state.previousTransition->transitionedAt, elapsedWidget->cues().back().received);
    EXPECT_GE(state.previousTransition->duration(), 0.02);

    // Loaded observed through the settings road: the refresh shows it at once.
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("3", "Loaded", "Next")));
    drain();
    EXPECT_EQ(cueWidget->cues().back().number, QStringLiteral("2.0"));
    connection->setObserveStateLoaded(true);
    model.applyConnectionSettings(connection);
    ASSERT_TRUE(spinUntil([&] { return cueWidget->cues().back().number == QStringLiteral("3.0"); }));
    drain();
    ASSERT_FALSE(elapsedWidget->elapsed().empty());
    const auto elapsed = elapsedWidget->elapsed().back();
    EXPECT_EQ(elapsed.lastCue, std::optional<ShowMotionTime>(state.latestElapsedCue->received));
    ASSERT_TRUE(elapsed.previousTime);
    EXPECT_DOUBLE_EQ(*elapsed.previousTime, state.previousTransition->duration());
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(ShowMotionHandlerTest, AFloodOfBadDatagramsLeavesTheLastGoodCueAndFewLines) {
    startHandler();
    ASSERT_TRUE(sendUntilTaken(showMotionDatagram("4", "Running", "Good")));
    drain();
    const auto good = handler->state();
    const std::vector<std::string> hostile = {
        R"({"showMotion":"SM","playback":{"cue":)",
        R"({"showMotion":"SM","playback":{"cue":"5","state":"Running","label":"Wrong"}})",
        showMotionDatagram("1e400", "Running", "Huge"),
        std::string(40000, ' '),
    };
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood(group, port, hostile, total));
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    EXPECT_GE(handler->refusedDatagramCount(), static_cast<std::uint64_t>(total / 10));
    EXPECT_EQ(handler->state().info, good.info);
    drain();
    EXPECT_EQ(cueWidget->cues().size(), 1u);
    handler->stop();
    ShowMotionConnectionHandler::queue()->sync([] {});
    // Three reasons from one host: each logged once in full.
    EXPECT_EQ(appLinesSince(linesBefore, "Dropped a datagram of ShowMotion from 192.0.2.1").size(), 3u);
    EXPECT_LE(appLinesSince(linesBefore, " more datagrams of ShowMotion dropped (").size(), 8u);
}

} // namespace
} // namespace show_motion_connection_handler_test
} // namespace kestrin
