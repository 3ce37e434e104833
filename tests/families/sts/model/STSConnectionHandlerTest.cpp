// The STS connection handler against a controller written from the message
// tables, inside the test namespace: the port heard on every interface with
// no group, JSON playbacks handed by playback, repeats dropped, plain text
// handed to every widget, the method switched without losing the JSON
// state, the refresh with its histories, and a flood of bad datagrams.
#include "families/sts/model/STSConnectionHandler.h"

#include "support/CueFeedHandlerFixture.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/peers/STSControllerPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sts_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using test::appLinesSince;
using test::spinUntil;
using test::stsJSONDatagram;
using State = STSCue::State;
using Method = STSConnection::Method;

constexpr const char* host = "192.0.2.2";

class FakeCueWidget : public WidgetSTSCueHandler {
public:
    explicit FakeCueWidget(std::optional<QString> playback = std::nullopt) : playback_(std::move(playback)) {}
    std::optional<QString> playback() const override { return playback_; }
    void update(const STSCueProvider& cue) override { cues_.add(cue); }
    std::vector<STSCueProvider> cues() const { return cues_.all(); }

private:
    std::optional<QString> playback_;
    test::RecordedUpdates<STSCueProvider> cues_;
};

class FakeElapsedWidget : public WidgetSTSElapsedHandler {
public:
    explicit FakeElapsedWidget(std::optional<QString> playback = std::nullopt) : playback_(std::move(playback)) {}
    std::optional<QString> playback() const override { return playback_; }
    void update(const STSCueProvider& cue) override { cues_.add(cue); }
    void setElapsedHistory(const STSElapsedHistory& history) override { histories_.add(history); }
    std::vector<STSCueProvider> cues() const { return cues_.all(); }
    std::vector<STSElapsedHistory> histories() const { return histories_.all(); }

private:
    std::optional<QString> playback_;
    test::RecordedUpdates<STSCueProvider> cues_;
    test::RecordedUpdates<STSElapsedHistory> histories_;
};

class STSHandlerTest : public test::CueFeedHandlerFixture<STSConnection, STSConnectionHandler, ConnectionKind::sts> {
protected:
    void SetUp() override {
        auto made = makeSTSConnection();
        made->info().setName(QStringLiteral("Machinery"));
        setUpConnection(std::move(made));
        if (HasFatalFailure()) return;
        for (const auto& widget : std::initializer_list<std::shared_ptr<ConnectionWidgetFeed>>{
                 latestWidget, playbackOne, playbackNine, elapsedLatest, elapsedOne})
            feeds->add(connection->id(), widget);
        linesBefore = test::appLines().size();
    }
    // Sent again until the handler has taken it.
    bool sendUntilTaken(const std::string& text) {
        const auto wanted = STSMessages::decodeDatagram({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return spinUntil([&] {
            sender.send(host, port, text);
            return handler->state().info == wanted;
        }, 3000ms);
    }
    bool sendTextUntilTaken(const std::string& text) {
        return spinUntil([&] {
            sender.send(host, port, text);
            const auto latest = handler->state().tracking.latestCue;
            return latest && latest->label == QString::fromStdString(text);
        }, 3000ms);
    }
    void drain() {
        STSConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }

    std::shared_ptr<FakeCueWidget> latestWidget = std::make_shared<FakeCueWidget>();
    std::shared_ptr<FakeCueWidget> playbackOne = std::make_shared<FakeCueWidget>(QStringLiteral("1"));
    std::shared_ptr<FakeCueWidget> playbackNine = std::make_shared<FakeCueWidget>(QStringLiteral("9"));
    std::shared_ptr<FakeElapsedWidget> elapsedLatest = std::make_shared<FakeElapsedWidget>();
    std::shared_ptr<FakeElapsedWidget> elapsedOne = std::make_shared<FakeElapsedWidget>(QStringLiteral("1"));
};

TEST_F(STSHandlerTest, JSONPlaybacksReachTheWidgetsThatFollowThem) {
    startHandler();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    // The port alone, whatever interface the settings name.
    EXPECT_FALSE(handler->udpServer().interface());
    EXPECT_TRUE(handler->udpServer().joinedMulticastGroups().empty());
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Listening for STS using UDP for connection listening (").size(), 1u);

    ASSERT_TRUE(sendUntilTaken(stsJSONDatagram({{"2", "7", "Loaded", "Wagon"}, {"1", "12", "Started", "Fly in"}})));
    drain();
    ASSERT_EQ(latestWidget->cues().size(), 1u);
    EXPECT_EQ(latestWidget->cues()[0].playback, QStringLiteral("1")); // started before loaded
    ASSERT_EQ(playbackOne->cues().size(), 1u);
    EXPECT_EQ(playbackOne->cues()[0].number, QStringLiteral("12"));
    EXPECT_TRUE(playbackNine->cues().empty());
    ASSERT_EQ(elapsedOne->cues().size(), 1u);
    const auto started = elapsedOne->cues()[0].received;

    // The same datagram again is a repeat; another free text is not, but keeps the times.
    const auto again = stsJSONDatagram({{"2", "7", "Loaded", "Wagon"}, {"1", "12", "Started", "Fly in"}}, "STS 2");
    ASSERT_TRUE(sendUntilTaken(again));
    sender.send(host, port, again);
    drain();
    EXPECT_EQ(playbackOne->cues().size(), 2u);
    EXPECT_EQ(playbackOne->cues().back().received, started);
    EXPECT_TRUE(handler->state().tracking.playbackPreviousTransitions.empty());

    // A new number on playback 1: a transition the refresh tells the elapsed widget.
    test::spinFor(20ms);
    ASSERT_TRUE(sendUntilTaken(stsJSONDatagram({{"2", "7", "Loaded", "Wagon"}, {"1", "13", "Started", "Out"}})));
    drain();
    EXPECT_GT(elapsedOne->cues().back().received, started);
    STSConnectionHandler::queue()->async([h = handler] { h->refreshWidgets(); }); // as the network model does
    ASSERT_TRUE(spinUntil([&] { return !elapsedOne->histories().empty(); }));
    drain();
    const auto history = elapsedOne->histories().back();
    EXPECT_EQ(history.lastPlayback, QStringLiteral("1"));
    ASSERT_TRUE(history.previousTime);
    EXPECT_GE(*history.previousTime, 0.02);
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(STSHandlerTest, PlainTextGoesToEveryWidgetAndTheJSONStateStaysAside) {
    startHandler();
    ASSERT_TRUE(sendUntilTaken(stsJSONDatagram({{"1", "12", "Started", "Fly in"}})));
    // Copies still on their way would be read as text after the switch: the
    // handler has read them all once it holds the one datagram sent after them.
    const auto last = stsJSONDatagram({{"1", "12", "Started", "Fly in"}}, "STS 2");
    const auto lastInfo =
        STSMessages::decodeDatagram({reinterpret_cast<const std::uint8_t*>(last.data()), last.size()});
    sender.send(host, port, last);
    ASSERT_TRUE(spinUntil([&] { return handler->state().info == lastInfo; }, 3000ms));
    drain();
    const auto json = handler->state();

    connection->setMethod(Method::ascii);
    model.applyConnectionSettings(connection);
    ASSERT_TRUE(sendTextUntilTaken("Standby wagons\r\n"));
    drain();
    for (const auto* cues : {&playbackOne, &playbackNine}) {
        ASSERT_FALSE((*cues)->cues().empty());
        EXPECT_EQ((*cues)->cues().back().label, QStringLiteral("Standby wagons\r\n"));
        EXPECT_FALSE((*cues)->cues().back().state);
    }
    EXPECT_EQ(elapsedOne->cues().back().label, QStringLiteral("Standby wagons\r\n"));
    auto state = handler->state();
    EXPECT_TRUE(state.tracking.cues.empty());
    EXPECT_EQ(state.info, json.info);
    EXPECT_EQ(state.tracking.elapsedCues.size(), 1u);
    // The text replaced the JSON latest cue: that is its change.
    ASSERT_TRUE(state.latestCuePreviousTransition);
    EXPECT_EQ(state.latestCuePreviousTransition->previousCue.label, QStringLiteral("Fly in"));

    // The same text again changes nothing; another records the change.
    const auto shown = playbackNine->cues().size();
    sender.send(host, port, "Standby wagons\r\n");
    ASSERT_TRUE(sendTextUntilTaken("Go"));
    drain();
    EXPECT_EQ(playbackNine->cues().size(), shown + 1);
    ASSERT_TRUE(handler->state().latestCuePreviousTransition);
    EXPECT_EQ(handler->state().latestCuePreviousTransition->previousCue.label, QStringLiteral("Standby wagons\r\n"));

    // The refresh in text mode tells every elapsed widget, whatever it follows.
    STSConnectionHandler::queue()->async([h = handler] { h->refreshWidgets(); }); // as the network model does
    ASSERT_TRUE(spinUntil([&] { return !elapsedOne->histories().empty() && !elapsedLatest->histories().empty(); }));
    EXPECT_TRUE(elapsedOne->histories().back().previousTime);
}

// A widget of a playback whose cue is not observed keeps what it shows, its
// elapsed time too; the widgets that follow every playback still get the
// started cue.
TEST_F(STSHandlerTest, AnElapsedWidgetOfAnUnobservedPlaybackGetsNothing) {
    connection->setObserveStateStarted(false);
    connection->setObserveStateUnloaded(false);
    startHandler();
    ASSERT_TRUE(sendUntilTaken(stsJSONDatagram({{"2", "7", "Loaded", "Wagon"}, {"1", "12", "Started", "Fly in"}})));
    drain();
    ASSERT_EQ(latestWidget->cues().size(), 1u);
    EXPECT_EQ(latestWidget->cues()[0].playback, QStringLiteral("2"));
    ASSERT_EQ(elapsedLatest->cues().size(), 1u);
    EXPECT_EQ(elapsedLatest->cues()[0].playback, QStringLiteral("1"));
    EXPECT_TRUE(playbackOne->cues().empty());
    EXPECT_TRUE(elapsedOne->cues().empty());

    // Observed from now on: the refresh brings it its started cue.
    handler->setObservedCueStates({State::loaded, State::started});
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return !elapsedOne->cues().empty();
    }));
    EXPECT_EQ(elapsedOne->cues().back().number, QStringLiteral("12"));
    EXPECT_EQ(playbackOne->cues().back().number, QStringLiteral("12"));
}

// Errors of the UDP server are logged once per text; a datagram that does
// not decode is no such error.
TEST_F(STSHandlerTest, UDPServerErrorsAreLoggedOncePerDistinctText) {
    startHandler();
    const std::string bad = R"({"playback":)";
    ASSERT_TRUE(spinUntil([&] {
        sender.send(host, port, bad);
        return handler->refusedDatagramCount() > 0;
    }, 3000ms));
    STSConnectionHandler::queue()->sync([&] {
        handler->handleError(UDPServerException(UDPServerError::isNotBound));
        handler->handleError(UDPServerException(UDPServerError::isNotBound));
        handler->handleError(UDPServerException(UDPServerError::couldNotJoin, "239.1.2.3"));
        handler->handleError(UDPServerException(UDPServerError::multicastGroupNotJoined, "239.1.2.3"));
        handler->handleError(UDPServerException(UDPServerError::isNotBound));
        handler->handleError(std::runtime_error("not the server's"));
    });
    const auto lines = appLinesSince(linesBefore, "[STS] Failed to parse STS message with error: ");
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(line.substr(line.find("with error: ") + 12));
    EXPECT_EQ(texts, (std::vector<std::string>{"The UDP servers socket is not bound",
                                               "The UDP server could not join multicast group 239.1.2.3",
                                               "The UDP server is not joined to this multicast group",
                                               "The UDP servers socket is not bound"}));
}

TEST_F(STSHandlerTest, AFloodOfBadDatagramsLeavesTheLastGoodCueAndFewLines) {
    startHandler();
    ASSERT_TRUE(sendUntilTaken(stsJSONDatagram({{"1", "4", "Started", "Good"}})));
    drain();
    const auto good = handler->state();
    const std::vector<std::string> hostile = {
        R"({"siliconTheatreScenery":"S","playback":{"1":{"cue":4,"state":"Started","label":"x"}}})",
        "Standby",
        std::string(40000, '['),
    };
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood(host, port, hostile, total));
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    EXPECT_GE(handler->refusedDatagramCount(), static_cast<std::uint64_t>(total / 10));
    EXPECT_EQ(handler->state().info, good.info);
    drain();
    EXPECT_EQ(playbackOne->cues().size(), 1u);
    handler->stop();
    STSConnectionHandler::queue()->sync([] {});
    // Three reasons from one host: each logged once in full.
    EXPECT_EQ(appLinesSince(linesBefore, std::string("Dropped a datagram of STS from ") + host).size(), 3u);
    EXPECT_LE(appLinesSince(linesBefore, " more datagrams of STS dropped (").size(), 8u);
}

} // namespace
} // namespace sts_connection_handler_test
} // namespace kestrin
