// The live half of a cue-light connection inside the test namespace: OSC
// levels from liblo's oscsend over UDP, sACN levels from OLA (olad's E1.31
// output fed by ola_streaming_client), the statuses, logs and events each
// transport reports, which widgets are told, and what an address edit does.
#include "families/cuelight/model/CueLightConnectionHandler.h"

#include "families/cuelight/model/WidgetCueLightHandler.h"
#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCTimeTag.h"
#include "support/ChildProcess.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/OwnNetworkNamespace.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>

#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using Method = CueLightConnection::Method;

class FakeGridWidget : public WidgetCueLightHandler {
public:
    explicit FakeGridWidget(std::set<std::int64_t> shown) : shown_(std::move(shown)) {}
    const std::set<std::int64_t>& lightIndexes() const override { return shown_; }
    void update(const CueLightChanges& lightStates, bool redraw) override { updates_.add({lightStates, redraw}); }
    std::vector<std::pair<CueLightChanges, bool>> updates() const { return updates_.all(); }

private:
    std::set<std::int64_t> shown_;
    test::RecordedUpdates<std::pair<CueLightChanges, bool>> updates_;
};

bool oscSends(std::uint16_t port, const std::string& address, const std::vector<std::string>& arguments) {
    std::vector<std::string> args{"oscsend", "127.0.0.1", std::to_string(port), address};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return test::runProgram(args, 5s).exitCode == 0;
}

// A bundle written byte by byte from the OSC 1.0 standard: each
// message an address, ",f" and a big-endian float.
std::string oscString(const std::string& text) {
    std::string out = text;
    out.push_back('\0');
    while (out.size() % 4) out.push_back('\0');
    return out;
}
std::string bigEndian32(std::uint32_t value) {
    std::string out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}
std::string floatMessage(const std::string& address, float level) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &level, 4);
    return oscString(address) + oscString(",f") + bigEndian32(bits);
}
std::string bundleOf(std::uint64_t timeTag, const std::vector<std::string>& messages) {
    std::string out = oscString("#bundle") + bigEndian32(std::uint32_t(timeTag >> 32)) + bigEndian32(std::uint32_t(timeTag));
    for (const auto& m : messages) out += bigEndian32(std::uint32_t(m.size())) + m;
    return out;
}
void sendDatagram(std::uint16_t port, const std::string& bytes) {
    asio::io_context io;
    asio::ip::udp::socket socket(io, asio::ip::udp::v4());
    socket.send_to(asio::buffer(bytes), {asio::ip::make_address("127.0.0.1"), port});
}

class CueLightHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        connection = makeCueLightConnection();
        std::vector<CueLightConnectionAddress> list;
        for (const char* t : {"1/1", "1/2", "1/1", "9/9", "1/5"}) list.emplace_back(QString::fromLatin1(t));
        connection->setAddresses(list);
        connection->setMethod(Method::oscUdp);
        port = test::freeUdpPort();
        connection->setPort(port);
        connection->setEnabled(true);
        feeds->add(connection->id(), lightsZeroAndTwo);
        feeds->add(connection->id(), lightFour);
    }
    void TearDown() override {
        if (handler) handler->stop();
        model.setHandlers(ConnectionKind::cueLight, {});
        handler.reset();
        test::spinFor(50ms);
        EventStore::install(nullptr);
    }
    void make() {
        handler = CueLightConnectionHandler::make(connection, &model, feeds);
        model.setHandlers(ConnectionKind::cueLight, {handler});
    }
    void drain() {
        CueLightConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    std::size_t eventsWith(const char* key) const {
        std::size_t n = 0;
        for (const auto& e : events.events()) n += e.message.key == key ? 1 : 0;
        return n;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeGridWidget> lightsZeroAndTwo = std::make_shared<FakeGridWidget>(std::set<std::int64_t>{0, 2});
    std::shared_ptr<FakeGridWidget> lightFour = std::make_shared<FakeGridWidget>(std::set<std::int64_t>{4});
    std::shared_ptr<CueLightConnection> connection;
    std::shared_ptr<CueLightConnectionHandler> handler;
    std::uint16_t port = 0;
};

TEST_F(CueLightHandlerTest, OSCLevelsOverUDPReachTheWidgetsThatShowThem) {
    connection->info().setName(QStringLiteral("Stage left"));
    make();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    const auto before = test::appLines().size();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_CONNECTED"), 1u);
    // The line names the connection, not its status.
    EXPECT_EQ(test::appLinesSince(before, "Listening for Cue Light using UDP for connection listening (" +
                                              connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ")")
                  .size(),
              1u);

    ASSERT_TRUE(spinUntil([&] {
        oscSends(port, "/kestrin/cuelight/1/1", {"f", "0.46"});
        drain();
        return !lightsZeroAndTwo->updates().empty();
    }, 10s));
    const auto first = lightsZeroAndTwo->updates().front();
    EXPECT_EQ(first.first, (CueLightChanges{{0, 0.5}, {2, 0.5}}));
    EXPECT_FALSE(first.second);
    EXPECT_TRUE(lightFour->updates().empty()) << "a widget showing only light 4 is not told of lights 0 and 2";
    EXPECT_FALSE(handler->hasReceivedData()) << "this handler never notes received data";

    // The same level, an integer and messages outside the root change nothing.
    const auto told = lightsZeroAndTwo->updates().size();
    ASSERT_TRUE(oscSends(port, "/kestrin/cuelight/1/1", {"f", "0.5"}));
    ASSERT_TRUE(oscSends(port, "/kestrin/cuelight/1/1", {"i", "1"}));
    ASSERT_TRUE(oscSends(port, "/kestrin/cuelights/1/1", {"f", "1"}));
    ASSERT_TRUE(oscSends(port, "/kestrin/cuelight/1/5", {"f", "1"}));
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return !lightFour->updates().empty();
    }));
    EXPECT_EQ(lightsZeroAndTwo->updates().size(), told);
    EXPECT_EQ(lightFour->updates().back().first, (CueLightChanges{{4, 1.0}}));

    // After the widgets were made again, all lights go out once with redraw set.
    handler->refreshWidgets();
    drain();
    const auto refreshed = lightFour->updates().back();
    EXPECT_TRUE(refreshed.second);
    EXPECT_EQ(refreshed.first.size(), 5u);
}

TEST_F(CueLightHandlerTest, DisablingStopsTheServerWithoutAFailure) {
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    connection->setEnabled(false);
    model.applyConnectionSettings(connection);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    ASSERT_TRUE(spinUntil([&] { return !handler->isTransportRunning(); }));
    test::spinFor(100ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 0u);
}

// A server that closes without an error while the connection is on reads
// stopped, with the stop line and one event, until the revival listens again.
TEST_F(CueLightHandlerTest, AServerThatClosesWithoutAnErrorReadsDisconnectedUntilItIsRevived) {
    connection->info().setName(QStringLiteral("Stage left"));
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    const auto before = test::appLines().size();
    ASSERT_NE(handler->udpServer(), nullptr);
    handler->udpServer()->close();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(); }));
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 1u);
    EXPECT_EQ(test::appLinesSince(before, "Stop listening for Cue Light for connection disconnected(nil) (" +
                                              connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ")")
                  .size(),
              1u);
    handler->revive();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    test::spinFor(100ms);
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 1u);
}

// The TCP server's stop brings the stopped handling too: an enabled
// connection reads disconnected, with one stop line and one event; a
// disabled one keeps its status and gets neither.
TEST_F(CueLightHandlerTest, ATCPServerThatStopsIsReportedOnlyWhileEnabled) {
    connection->setMethod(Method::oscTcpServer);
    connection->setHostname(QStringLiteral("stage.local"));
    connection->info().setName(QStringLiteral("Stage left"));
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        connection->setEnabled(true);
        make();
        handler->start();
        ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
        ASSERT_NE(handler->tcpServer(), nullptr);
        const auto before = test::appLines().size();
        const auto stoppedBefore = eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED");
        if (!enabled) {
            connection->setEnabled(false);
            connection->info().setStatus(ConnectionStatus::disabled());
        }
        handler->stop();
        ASSERT_TRUE(spinUntil([&] { return !handler->isTransportRunning(); }));
        const std::string stopLine = "Disconnected from Cue Light at [stage.local] for connection ";
        if (enabled) {
            ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(); }));
            test::spinFor(100ms);
            EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), stoppedBefore + 1);
            EXPECT_EQ(test::appLinesSince(before, stopLine).size(), 1u);
        } else {
            test::spinFor(300ms);
            EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
            EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), stoppedBefore);
            EXPECT_TRUE(test::appLinesSince(before, stopLine).empty());
        }
        EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 0u);
        model.setHandlers(ConnectionKind::cueLight, {});
        handler.reset();
    }

    // A restart replaces the server: the one before tells no stop.
    connection->setEnabled(true);
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    const auto before = test::appLines().size();
    const auto stoppedBefore = eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED");
    auto moved = test::freeUdpPort();
    while (moved == port) moved = test::freeUdpPort();
    connection->setPort(moved);
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return !test::tcpPortFree(moved) && test::tcpPortFree(port); }));
    test::spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), stoppedBefore);
    EXPECT_TRUE(test::appLinesSince(before, "Disconnected from Cue Light at [").empty());
}

TEST_F(CueLightHandlerTest, TheAnswersFollowTheMethodAndItsSettings) {
    connection->setMethod(Method::sACN);
    connection->setEnabled(false);
    make();
    // Switched to a TCP client with no client yet: both answers, even while off.
    connection->setMethod(Method::oscTcpClient);
    EXPECT_TRUE(handler->isStartRequired());
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isRestartRequired());

    connection->setMethod(Method::oscUdp);
    handler->restart();
    connection->setInterface(QStringLiteral("lo"));
    EXPECT_FALSE(handler->isRestartRequired()) << "a UDP server does not compare the interface";
    connection->setPort(port == 65535 ? 1 : port + 1);
    EXPECT_TRUE(handler->isRestartRequired());

    connection->setMethod(Method::sACN);
    EXPECT_FALSE(handler->isRestartRequired()) << "never for sACN";
    EXPECT_TRUE(handler->isStartRequired()) << "no receiver table yet";
}

TEST_F(CueLightHandlerTest, AClientThatCannotReachItsHostReportsOnce) {
    // A port nobody listens on.
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    const auto closed = probe.local_endpoint().port();
    probe.close();
    connection->setMethod(Method::oscTcpClient);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(closed);
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().error().has_value(); }));
    const auto status = connection->info().status();
    ASSERT_TRUE(spinUntil([&] { return eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") == 1; }));
    handler->stop();
    handler->start();
    test::spinFor(300ms);
    EXPECT_EQ(connection->info().status(), status);
    EXPECT_EQ(eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1u) << "the same failure is not posted again";
}

TEST_F(CueLightHandlerTest, AnAddressEditKeepsTheLevelsOfTheSameTexts) {
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(spinUntil([&] {
        oscSends(port, "/kestrin/cuelight/1/2", {"f", "0.7"});
        drain();
        return handler->lights().size() > 1 && handler->lights()[1].level == 0.7;
    }, 10s));
    auto list = connection->addresses();
    list.erase(list.begin());
    connection->setAddresses(list);
    handler->setAddresses(connection->resolvedAddresses(), connection->method());
    drain();
    const auto lights = handler->lights();
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_EQ(lights[0].level, 0.7) << "1/2 kept its level when it moved up";
    const auto last = lightsZeroAndTwo->updates().back();
    EXPECT_EQ(last.first.size(), 4u) << "every remaining light goes to the widgets";
    EXPECT_FALSE(last.second);
}

TEST_F(CueLightHandlerTest, BundlesAreTakenAtOnceOrWhenDueAsTheSettingSays) {
    make();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    // Three messages to one light in one bundle a minute ahead: taken at once, in order.
    const auto minuteAhead = OSCTimeTag::fromTimePoint(std::chrono::system_clock::now() + 60s).raw();
    sendDatagram(port, bundleOf(minuteAhead, {floatMessage("/kestrin/cuelight/1/2", 0.2f),
                                              floatMessage("/kestrin/cuelight/1/2", 0.9f),
                                              floatMessage("/kestrin/cuelight/1/2", 0.4f)}));
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return handler->lights()[1].level != 0;
    }));
    drain();
    EXPECT_EQ(handler->lights()[1].level, 0.4) << "the last message of the bundle stands";

    // Honoured time tags hold it until the setting turns back.
    connection->setIgnoreBundleTimeTags(false);
    handler->applyBundleTimeTagSetting(*connection);
    sendDatagram(port, bundleOf(minuteAhead, {floatMessage("/kestrin/cuelight/1/5", 1.0f)}));
    test::spinFor(300ms);
    drain();
    EXPECT_EQ(handler->lights()[4].level, 0) << "held until due";
    connection->setIgnoreBundleTimeTags(true);
    handler->applyBundleTimeTagSetting(*connection);
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return handler->lights()[4].level == 1.0;
    }));
}

// sACN lights against OLA: the universe's receiver starts, OLA's level
// lights the light, and a stop empties the ready universes.
TEST_F(CueLightHandlerTest, OLAsLevelsLightTheSACNLights) {
    const char* base = std::getenv("KESTRIN_TEST_OLA_CUELIGHT_UNIVERSE");
    const char* receive = std::getenv("KESTRIN_TEST_OLA_RECEIVE_INTERFACE");
    if (!base || !receive) GTEST_SKIP() << "the test services did not start olad (Debian package ola)";
    const auto universe = static_cast<std::uint16_t>(std::atoi(base));
    std::vector<CueLightConnectionAddress> list;
    for (const auto& t : {QStringLiteral("%1/2").arg(universe), QStringLiteral("7/1"), QStringLiteral("x/1")})
        list.emplace_back(t);
    connection->setAddresses(list);
    connection->setMethod(Method::sACN);
    connection->setInterface(QString::fromLatin1(receive));
    make();
    EXPECT_EQ(handler->receiverUniverses(), (std::set<std::uint16_t>{7, universe}));
    handler->start();
    EXPECT_EQ(connection->universesReady(), (std::set<std::uint16_t>{7, universe}));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_FALSE(handler->isStartRequired());

    feeds->add(connection->id(), std::make_shared<FakeGridWidget>(std::set<std::int64_t>{0}));
    ASSERT_TRUE(spinUntil([&] {
        test::runProgram({"ola_streaming_client", "-u", std::to_string(universe), "-d", "0,128,255"}, 5s);
        drain();
        const auto lights = handler->lights();
        return !lights.empty() && lights[0].level == 0.5;
    }, 15s));

    // A light moved to another universe follows without a restart.
    list[1].setValue(QStringLiteral("8/1"));
    connection->setAddresses(list);
    handler->setAddresses(connection->resolvedAddresses(), connection->method());
    EXPECT_EQ(handler->receiverUniverses(), (std::set<std::uint16_t>{8, universe}));
    EXPECT_EQ(connection->universesReady(), (std::set<std::uint16_t>{8, universe})) << "7 is no longer received";

    handler->stop();
    EXPECT_TRUE(connection->universesReady().empty());
}

// sACN receivers that cannot join their groups (this namespace lets a
// socket join none): a start tells only its first failure, and a start that
// fails the same way while the status shows that failure tells nothing. A
// universe added later that cannot join is started again by the revival while
// the others listen; each such start tells its failure once, then listening,
// and the universe joins once it can.
TEST_F(CueLightHandlerTest, SACNFailuresAreToldOncePerStartAndTheRevivalRetriesWhileOthersListen) {
    if (test::ranInOwnNetworkNamespace()) return;
    const auto addresses = [](std::initializer_list<const char*> texts) {
        std::vector<CueLightConnectionAddress> list;
        for (const char* t : texts) list.emplace_back(QString::fromLatin1(t));
        return list;
    };
    const auto failureLines = [](std::size_t since) {
        return test::appLinesSince(since, "Disconnected from Cue Light with error ");
    };
    // Events reach the store through the main queue.
    const auto warnings = [&] {
        test::spinFor(50ms);
        return eventsWith("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
    };
    const auto connected = [&] {
        test::spinFor(50ms);
        return eventsWith("EVENT_MESSAGE_CONNECTION_CONNECTED");
    };
    connection->setAddresses(addresses({"1/1", "7/1"}));
    connection->setMethod(Method::sACN);
    make();
    ASSERT_TRUE(test::setMulticastMembershipsPerSocket(0));
    const auto before = test::appLines().size();
    handler->start();
    const auto status = connection->info().status();
    ASSERT_EQ(status.statusCase(), ConnectionStatus::Case::disconnected);
    ASSERT_TRUE(status.error());
    EXPECT_NE(status.error()->indexOf(QStringLiteral("239.255.0.1")), -1) << status.error()->toStdString();
    EXPECT_EQ(warnings(), 1u);
    auto lines = failureLines(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("239.255.0.7"), std::string::npos) << lines[0];
    EXPECT_TRUE(connection->universesReady().empty());
    handler->revive();
    EXPECT_EQ(connection->info().status(), status);
    EXPECT_EQ(warnings(), 1u) << "the status already tells it";
    EXPECT_EQ(failureLines(before).size(), 1u);

    ASSERT_TRUE(test::setMulticastMembershipsPerSocket(20));
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(connection->universesReady(), (std::set<std::uint16_t>{1, 7}));
    EXPECT_EQ(connected(), 1u);

    // Universe 9 comes with an edit and cannot join; 1 and 7 go on.
    ASSERT_TRUE(test::setMulticastMembershipsPerSocket(0));
    connection->setAddresses(addresses({"1/1", "7/1", "9/1"}));
    handler->setAddresses(connection->resolvedAddresses(), connection->method());
    drain();
    EXPECT_EQ(connection->universesReady(), (std::set<std::uint16_t>{1, 7}));
    EXPECT_TRUE(handler->isStartRequired());
    const auto beforeNine = test::appLines().size();
    handler->revive();
    lines = failureLines(beforeNine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("239.255.0.9"), std::string::npos) << lines[0];
    EXPECT_EQ(warnings(), 2u);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening()) << "1 and 7 still listen";
    EXPECT_EQ(connected(), 2u);
    // The status went back to listening, so the next start tells the same failure again.
    for (int i = 0; i < 2; ++i) handler->revive();
    EXPECT_EQ(warnings(), 4u);
    EXPECT_EQ(connected(), 4u);
    EXPECT_EQ(failureLines(beforeNine).size(), 3u);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());

    ASSERT_TRUE(test::setMulticastMembershipsPerSocket(20));
    handler->revive();
    EXPECT_EQ(connection->universesReady(), (std::set<std::uint16_t>{1, 7, 9}));
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(warnings(), 4u);
}

TEST_F(CueLightHandlerTest, SACNWithoutUsableLightsListensToNothing) {
    connection->setAddresses({CueLightConnectionAddress(QStringLiteral("0/1")),
                              CueLightConnectionAddress(QStringLiteral("1/513"))});
    connection->setMethod(Method::sACN);
    make();
    EXPECT_TRUE(handler->hasReceiverTable());
    EXPECT_TRUE(handler->receiverUniverses().empty());
    EXPECT_FALSE(handler->isStartRequired());
    handler->start();
    EXPECT_NE(connection->info().status(), ConnectionStatus::listening());
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized()) << "nothing to revive";
}

} // namespace
} // namespace kestrin
