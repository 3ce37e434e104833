// The Absolute connection handler against a sender written from the
// datagram tables, inside the test namespace: the group joined on the chosen
// interface, the status, its lines and events, the road of a cue to the
// widgets bound to the connection, and hostile datagrams at flood rate.
#include "families/absolute/model/AbsoluteConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "support/CueFeedHandlerFixture.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MulticastSender.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <asio/io_context.hpp>
#include <asio/ip/multicast.hpp>
#include <asio/ip/udp.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Case = ConnectionStatus::Case;

// A datagram as the controller sends it: the current cue with its playbacks
// table, optionally the pending cue and the input/output variables.
std::string datagram(const std::string& number, const std::string& label,
                     const std::map<std::string, std::string>& playbacks,
                     std::optional<std::vector<std::pair<std::string, bool>>> io = std::nullopt) {
    nlohmann::ordered_json json;
    json["absoluteMotionControl"] = "AMC 1.0";
    json["currentCue"] = {{"number", number}, {"label", label}};
    if (!playbacks.empty()) {
        for (const auto& [n, state] : playbacks) json["currentCue"]["playback"][n] = {{"state", state}};
    }
    json["pendingCue"] = {{"number", "next"}, {"label", "Pending"}};
    if (io) {
        json["io"] = nlohmann::ordered_json::array();
        for (const auto& [name, enabled] : *io) json["io"].push_back({{"name", name}, {"enabled", enabled}});
    }
    return json.dump();
}

class FakeCueWidget : public WidgetAbsoluteElapsedHandler {
public:
    explicit FakeCueWidget(std::vector<std::int64_t> observed) : observed_(std::move(observed)) {}
    std::vector<std::int64_t> observedPlaybacks() const override { return observed_; }
    void update(const AbsoluteCueProvider& cue) override { cues_.add(cue); }
    void update(const AbsoluteCueProvider& cue, const std::optional<AbsoluteCueTransition>& transition) override {
        transitions_.add({cue, transition});
    }
    std::vector<AbsoluteCueProvider> cues() const { return cues_.all(); }
    std::vector<QString> numbers() const {
        std::vector<QString> out;
        for (const auto& cue : cues()) out.push_back(cue.currentCueNumber);
        return out;
    }
    std::vector<std::pair<AbsoluteCueProvider, std::optional<AbsoluteCueTransition>>> transitions() const {
        return transitions_.all();
    }

private:
    const std::vector<std::int64_t> observed_;
    test::RecordedUpdates<AbsoluteCueProvider> cues_;
    test::RecordedUpdates<std::pair<AbsoluteCueProvider, std::optional<AbsoluteCueTransition>>> transitions_;
};

class FakeIOWidget : public WidgetAbsoluteIOHandler {
public:
    explicit FakeIOWidget(std::vector<QString> names) : names_(std::move(names)) {}
    std::vector<QString> observedVariableNames() const override { return names_; }
    void update(const AbsoluteIOVariables& variables) override { updates_.add(variables); }
    std::vector<AbsoluteIOVariables> updates() const { return updates_.all(); }

private:
    const std::vector<QString> names_;
    test::RecordedUpdates<AbsoluteIOVariables> updates_;
};

using test::appLinesSince;

class AbsoluteHandlerTest
    : public test::CueFeedHandlerFixture<AbsoluteConnection, AbsoluteConnectionHandler, ConnectionKind::absolute> {
protected:
    void SetUp() override {
        auto made = makeAbsoluteConnection();
        made->info().setName(QStringLiteral("Show control"));
        setUpConnection(std::move(made));
        if (HasFatalFailure()) return;
        feeds->add(connection->id(), cueWidget);
        feeds->add(connection->id(), quietWidget);
        feeds->add(connection->id(), ioWidget);
        feeds->add(connection->id(), decomposedIO);
        feeds->add(QUuid::createUuid(), otherConnectionWidget);
        linesBefore = test::appLines().size();
    }
    std::vector<std::string> eventKeys() {
        std::vector<std::string> keys;
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }
    bool sendUntilSeen(const std::string& text, std::size_t cueUpdates, const std::string& group = "236.14.14.14") {
        return spinUntil([&] {
            sender.send(group, port, text);
            return cueWidget->cues().size() >= cueUpdates;
        }, 3000ms);
    }

    std::shared_ptr<FakeCueWidget> cueWidget = std::make_shared<FakeCueWidget>(std::vector<std::int64_t>{1, 2});
    std::shared_ptr<FakeCueWidget> quietWidget = std::make_shared<FakeCueWidget>(std::vector<std::int64_t>{9});
    std::shared_ptr<FakeCueWidget> otherConnectionWidget = std::make_shared<FakeCueWidget>(std::vector<std::int64_t>{1});
    std::shared_ptr<FakeIOWidget> ioWidget = std::make_shared<FakeIOWidget>(std::vector<QString>{QStringLiteral("A")});
    // Typed decomposed; the console sends the name composed.
    std::shared_ptr<FakeIOWidget> decomposedIO =
        std::make_shared<FakeIOWidget>(std::vector<QString>{QString::fromUtf8("Cafe\u0301")});
};

TEST_F(AbsoluteHandlerTest, ACueSentToTheGroupReachesTheWidgetsBoundToTheConnection) {
    startHandler();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{"236.14.14.14"}));
    ASSERT_TRUE(spinUntil([&] { return eventKeys() == std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"}; }));
    const auto listening =
        appLinesSince(linesBefore, "[Network] Listening for Absolute using UDP for connection listening (" +
                                       connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ")");
    EXPECT_EQ(listening.size(), 1u);

    ASSERT_TRUE(sendUntilSeen(datagram("5", "Open", {{"1", "running"}, {"3", "stopped"}},
                                      {{{"A", true}, {"B", false}, {"Caf\u00e9", true}}}),
                             1));
    const auto cue = cueWidget->cues().front();
    EXPECT_EQ(cue.currentCueNumber, QStringLiteral("5"));
    EXPECT_EQ(cue.currentCueLabel, QStringLiteral("Open"));
    EXPECT_EQ(cue.pendingCueNumber, QStringLiteral("next"));
    ASSERT_TRUE(spinUntil([&] { return !ioWidget->updates().empty(); }));
    EXPECT_TRUE(ioWidget->updates().front().value(QStringLiteral("A")).enabled);
    EXPECT_TRUE(spinUntil([&] { return !decomposedIO->updates().empty(); })) << "the same name in its other canonical form";
    // Playback 9 is not in the cue, and the other widget is bound elsewhere.
    spinFor(50ms);
    EXPECT_TRUE(quietWidget->cues().empty());
    EXPECT_TRUE(otherConnectionWidget->cues().empty());
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(AbsoluteHandlerTest, RepeatsAreDroppedAndACueChangeMakesATransition) {
    startHandler();
    const auto first = datagram("5", "Open", {{"1", "running"}});
    ASSERT_TRUE(sendUntilSeen(first, 1));
    EXPECT_FALSE(handler->state().previousTransition);
    for (int i = 0; i < 5; ++i) sender.send("236.14.14.14", port, first);
    ASSERT_TRUE(sendUntilSeen(datagram("6", "Chase", {{"1", "running"}}), 2));
    EXPECT_EQ(cueWidget->numbers(), (std::vector<QString>{QStringLiteral("5"), QStringLiteral("6")}));
    const auto state = handler->state();
    ASSERT_TRUE(state.previousTransition);
    EXPECT_EQ(state.previousTransition->previousCue.currentCueNumber, QStringLiteral("5"));
    // No "io": nothing for the input/output widgets.
    ASSERT_TRUE(state.info);
    EXPECT_FALSE(state.info->io);
    EXPECT_TRUE(ioWidget->updates().empty());

    // A refresh hands the transition to the elapsed widgets, then the cue again.
    AbsoluteConnectionHandler::queue()->async([h = handler] { h->refreshWidgets(); });
    ASSERT_TRUE(spinUntil([&] { return !cueWidget->transitions().empty() && cueWidget->cues().size() == 3; }));
    const auto [cue, transition] = cueWidget->transitions().front();
    EXPECT_EQ(cue.currentCueNumber, QStringLiteral("6"));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->previousCue.currentCueNumber, QStringLiteral("5"));
    // The refresh made no transition of its own.
    EXPECT_EQ(handler->state().previousTransition->transitionedAt, state.previousTransition->transitionedAt);
}

// The members of a playbacks table carry no order: the same running
// playbacks listed the other way round are no change of the running set.
TEST_F(AbsoluteHandlerTest, TheSameRunningPlaybacksInAnotherOrderMakeNoTransition) {
    startHandler();
    const auto listed = [](const char* first, const char* second) {
        return std::string(R"({"absoluteMotionControl":"AMC 1.0","currentCue":{"number":"5","label":"Open","playback":{")") +
               first + R"(":{"state":"running"},")" + second + R"(":{"state":"running"}}}})";
    };
    ASSERT_TRUE(sendUntilSeen(listed("1", "2"), 1));
    ASSERT_TRUE(sendUntilSeen(listed("2", "1"), 2));
    const auto state = handler->state();
    ASSERT_TRUE(state.cue);
    ASSERT_EQ(state.cue->playbacks.front().first, 2);
    EXPECT_FALSE(state.previousTransition);
}

TEST_F(AbsoluteHandlerTest, OnlyTheJoinedGroupOnTheChosenInterfaceArrives) {
    startHandler();
    // Another socket of the host joins another group on the same port: with
    // multicast restricted to the socket's own groups, none of it arrives.
    asio::io_context io;
    asio::ip::udp::socket neighbour(io, asio::ip::udp::v4());
    neighbour.set_option(asio::ip::udp::socket::reuse_address(true));
    neighbour.bind({asio::ip::udp::v4(), port});
    neighbour.set_option(asio::ip::multicast::join_group(asio::ip::make_address_v4("236.14.14.99"),
                                                         asio::ip::make_address_v4("192.0.2.1")));
    for (int i = 0; i < 20; ++i) sender.send("236.14.14.99", port, datagram("99", "Elsewhere", {{"1", "running"}}));
    // Sent from lo, the group is not joined there.
    test::MulticastSender fromLoopback("127.0.0.1");
    for (int i = 0; i < 20; ++i) fromLoopback.send("236.14.14.14", port, datagram("98", "Loopback", {{"1", "running"}}));
    ASSERT_TRUE(sendUntilSeen(datagram("5", "Open", {{"1", "running"}}), 1));
    spinFor(50ms);
    EXPECT_EQ(cueWidget->numbers(), std::vector<QString>{QStringLiteral("5")});
}

TEST_F(AbsoluteHandlerTest, AnotherGroupIsFollowedWithoutRestartingTheSocket) {
    startHandler();
    const auto boundPort = handler->udpServer().boundPort();
    connection->setHostname(QStringLiteral("236.14.14.15"));
    model.applyConnectionSettings(connection);
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{"236.14.14.15"}));
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().boundPort(), boundPort);
    for (int i = 0; i < 20; ++i) sender.send("236.14.14.14", port, datagram("4", "Old group", {{"1", "running"}}));
    ASSERT_TRUE(sendUntilSeen(datagram("5", "New group", {{"1", "running"}}), 1, "236.14.14.15"));
    EXPECT_EQ(cueWidget->numbers(), std::vector<QString>{QStringLiteral("5")});

    // A unicast host leaves the group; the port still takes datagrams.
    connection->setHostname(QStringLiteral("192.0.2.9"));
    model.applyConnectionSettings(connection);
    EXPECT_FALSE(connection->multicastReady());
    EXPECT_TRUE(handler->udpServer().joinedMulticastGroups().empty());
    EXPECT_TRUE(handler->udpServer().isListening());
    ASSERT_TRUE(sendUntilSeen(datagram("6", "Unicast", {{"1", "running"}}), 2, "127.0.0.1"));

    // A port change restarts the socket and keeps the cue data.
    const auto other = test::freeUdpPort();
    ASSERT_TRUE(connection->setPort(other));
    model.applyConnectionSettings(connection);
    EXPECT_EQ(handler->udpServer().boundPort(), other);
    EXPECT_EQ(handler->state().cue->currentCueNumber, QStringLiteral("6"));
}

TEST_F(AbsoluteHandlerTest, ABindFailureIsReportedOnce) {
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), port)); // no address reuse
    startHandler();
    const auto status = connection->info().status();
    ASSERT_EQ(status.statusCase(), Case::disconnected);
    ASSERT_TRUE(status.error());
    EXPECT_FALSE(status.showError());
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return !eventKeys().empty(); }));
    spinFor(50ms);
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
    // The status in the line tells whether its error is shown.
    const std::string text = status.error()->toStdString();
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Disconnected from Absolute with error " + text +
                                             " for connection disconnected(Optional(\"" + text +
                                             "\"), false) [236.14.14.14] (" + id + ")")
                  .size(),
              1u);

    // Disabling a connection that listens closes it without a line or an event.
    holder.close();
    handler->restart();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    const auto linesNow = test::appLines().size();
    connection->setEnabled(false);
    model.applyConnectionSettings(connection);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->udpServer().isListening());
    EXPECT_TRUE(connection->multicastReady()) << "a close keeps what the last join left";
    spinFor(100ms);
    EXPECT_TRUE(appLinesSince(linesNow, "Absolute").empty());
    EXPECT_EQ(eventKeys().size(), 2u);

    // A socket that closes by itself while enabled.
    connection->setEnabled(true);
    model.applyConnectionSettings(connection);
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    handler->udpServer().close();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(std::nullopt, false); }));
    EXPECT_EQ(appLinesSince(linesNow, "[Network] Stop listening for Absolute for connection disconnected(nil, false) (" +
                                          id + ")")
                  .size(),
              1u);
}

// A show may hold a port no socket takes: that connection alone does not
// start, says why once, and binds nothing.
TEST_F(AbsoluteHandlerTest, AStoredPortNoSocketTakesStopsOnlyThisConnectionWithItsReason) {
    for (const std::int64_t stored : {0LL, 70000LL}) {
        SCOPED_TRACE(stored);
        auto json = connection->encode();
        json["port"] = stored;
        connection = AbsoluteConnection::decode(json);
        const auto lines = test::appLines().size();
        const auto eventsBefore = eventKeys().size();
        startHandler();
        const auto status = connection->info().status();
        ASSERT_EQ(status.statusCase(), Case::disconnected);
        EXPECT_EQ(status.error(), Texts::connectionCommonPortOutOfRangeError(stored).resolved());
        EXPECT_FALSE(handler->udpServer().isListening());
        // The heartbeat's retries repeat neither the line nor the event.
        handler->revive();
        handler->restart();
        ASSERT_TRUE(spinUntil([&] { return eventKeys().size() > eventsBefore; }));
        spinFor(50ms);
        EXPECT_EQ(eventKeys().size(), eventsBefore + 1);
        EXPECT_EQ(eventKeys().front(), "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
        EXPECT_EQ(appLinesSince(lines, "[Network] Disconnected from Absolute with error").size(), 1u);
        handler->stop();
        model.setHandlers(ConnectionKind::absolute, {});
        handler.reset();
    }
}

TEST_F(AbsoluteHandlerTest, AFloodOfHostileDatagramsLeavesTheLastGoodCueAndFewLines) {
    startHandler();
    ASSERT_TRUE(sendUntilSeen(datagram("5", "Open", {{"1", "running"}}, {{{"A", true}}}), 1));
    ASSERT_TRUE(spinUntil([&] { return ioWidget->updates().size() == 1; }));
    const auto good = handler->state();

    const std::vector<std::string> hostile = {
        "{\"absoluteMotionControl\":",                                                          // not JSON
        R"({"absoluteMotionControl":"x","currentCue":{"number":6,"label":"Wrong"}})",           // wrong type
        R"({"absoluteMotionControl":"x","currentCue":)" + std::string(100, '[') + "]",           // deep
        R"({"absoluteMotionControl":"x","pad":")" + std::string(40000, 'x') + "\"}",             // oversized
    };
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood("236.14.14.14", port, hostile, total));
    // Every datagram that arrives is counted.
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    const auto refused = handler->refusedDatagramCount();
    EXPECT_GE(refused, static_cast<std::uint64_t>(total / 10));
    EXPECT_LE(refused, static_cast<std::uint64_t>(total));
    const auto after = handler->state();
    EXPECT_EQ(after.info, good.info);
    EXPECT_EQ(after.cue, good.cue);
    spinFor(50ms);
    EXPECT_EQ(cueWidget->cues().size(), 1u);
    EXPECT_EQ(ioWidget->updates().size(), 1u);

    // One line in full per kind and host; the stop summarises the repeats.
    handler->stop();
    AbsoluteConnectionHandler::queue()->sync([] {});
    const auto full = appLinesSince(linesBefore, "Dropped a datagram of Absolute from 192.0.2.1");
    EXPECT_EQ(full.size(), 4u);
    const auto summaries = appLinesSince(linesBefore, " more datagrams of Absolute dropped (");
    EXPECT_LE(summaries.size(), 8u);
    std::uint64_t summarised = 0;
    for (const auto& line : summaries) {
        const auto tail = line.substr(line.find("> ") + 2);
        summarised += std::stoull(tail.substr(tail.find("] ") + 2));
    }
    EXPECT_EQ(summarised + full.size(), refused);
}

} // namespace
} // namespace kestrin
