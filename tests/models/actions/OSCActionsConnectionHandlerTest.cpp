// The OSC actions handler as built from its settings: one transport per
// method, the bundle processor with the connection's time-tag setting, and
// what a datagram or a TCP frame turns into. Sockets on loopback inside the
// test namespace.
#include "foundation/EventStore.h"
#include "foundation/SerialQueue.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/network/transport/OSCStreamFramer.h"
#include "support/ActionsTargetsDouble.h"
#include "support/FakeComputerName.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <future>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace osc_actions_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using test::loopback;
using test::sendDatagram;
using test::spinFor;
using test::spinUntil;
using test::tcpPortFree;
using test::udpPortFree;
using Method = OSCTransportMethod;

std::vector<std::uint8_t> messageBytes(const std::string& address) {
    return encodeOSCPacket(OSCMessage{address, {OSCArguments::int32(1)}});
}

std::vector<std::uint8_t> bundleBytes(const std::string& address, OSCTimeTag timeTag) {
    return encodeOSCPacket(OSCBundle{timeTag, {OSCPacket(OSCMessage{address, {}})}});
}

class OSCActionsHandlerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (handler) handler->stop();
        handler.reset();
        spinFor(20ms);
        // The withdrawn advertisement is handed to the discovery queue; it
        // finishes before the process ends.
        SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {});
    }

    std::shared_ptr<OSCActionsConnectionHandler> build(Method method, std::uint16_t port, bool enabled = true,
                                                       bool ignoreTimeTags = false) {
        connection = makeOSCActionsConnection();
        connection->setMethod(method);
        connection->setPort(port);
        connection->setHostname("127.0.0.1");
        connection->setEnabled(enabled);
        connection->setIgnoreBundleTimeTags(ignoreTimeTags);
        handler = OSCActionsConnectionHandler::make(connection, nullptr, 7, discovery, processor.sink());
        return handler;
    }

    // The bounds are what a race-checked build on a loaded machine needs to
    // bind and advertise; a passing wait ends as soon as the state is reached.
    void startAndWaitListening() {
        handler->start();
        ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 10s))
            << plainText(connection->info().status());
    }

    bool received(const std::string& address) {
        return spinUntil([&] {
            auto last = processor.lastMessage();
            return last && last->address == address;
        }, 10s);
    }

    // Not the system's name: watching it starts Qt's D-Bus thread, whose
    // teardown at exit the race checker cannot follow.
    const DiscoveryService::Environment discovery{std::make_shared<test::FakeComputerName>(), {}};
    OSCActionsProcessor processor;
    std::shared_ptr<OSCActionsConnection> connection;
    std::shared_ptr<OSCActionsConnectionHandler> handler;
};

// The revival starts the transport of the source's method only: a UDP
// server left from a method changed but not applied yet stays down.
TEST_F(OSCActionsHandlerTest, TheRevivalLeavesATransportOfAnotherMethodDown) {
    const auto port = test::freeUdpPort();
    build(Method::udp, port);
    connection->setMethod(Method::tcpServer);
    handler->revive();
    spinFor(200ms);
    EXPECT_FALSE(handler->isListening());
    EXPECT_TRUE(udpPortFree(port));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());

    connection->setMethod(Method::udp);
    handler->revive();
    EXPECT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 10s));
    EXPECT_FALSE(udpPortFree(port));
}

TEST_F(OSCActionsHandlerTest, OneIdleTransportPerMethodAndDiscoveryOnlyForServers) {
    struct Case {
        Method method;
        bool enabled;
        bool client, server, udp;
        std::optional<DiscoveryService::DiscoveryProtocol> protocol;
    };
    const Case cases[] = {
        {Method::udp, true, false, false, true, DiscoveryService::DiscoveryProtocol::oscUdp("1.0")},
        {Method::tcpServer, true, false, true, false, DiscoveryService::DiscoveryProtocol::oscTcp("1.0")},
        {Method::tcpClient, true, true, false, false, std::nullopt},
        {Method::udp, false, false, false, true, DiscoveryService::DiscoveryProtocol::oscUdp("1.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        build(c.method, 39111, c.enabled);
        EXPECT_EQ(connection->info().status(), c.enabled ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
        EXPECT_EQ(handler->tcpClient() != nullptr, c.client);
        EXPECT_EQ(handler->tcpServer() != nullptr, c.server);
        EXPECT_EQ(handler->udpServer() != nullptr, c.udp);
        EXPECT_FALSE(handler->isListening());
        EXPECT_EQ(handler->actionsId(), 7);
        ASSERT_EQ(handler->discoveryService() != nullptr, c.protocol.has_value());
        if (c.protocol) {
            EXPECT_EQ(handler->discoveryService()->discoveryProtocol(), *c.protocol);
        }
        // Nothing is bound yet.
        EXPECT_TRUE(udpPortFree(39111));
        EXPECT_TRUE(tcpPortFree(39111));
    }
}

TEST_F(OSCActionsHandlerTest, PortOutOfRangeBuildsNothingAndFailsAtStart) {
    build(Method::udp, 0);
    connection->setPort(70000);
    handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, processor.sink());
    EXPECT_EQ(handler->udpServer(), nullptr);
    handler->start();
    EXPECT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 10s));
}

TEST_F(OSCActionsHandlerTest, DatagramReachesProcessorAndMalformedOneChangesNothing) {
    build(Method::udp, 39112);
    startAndWaitListening();

    const auto before = test::appLines().size();
    const std::vector<std::uint8_t> malformed{'/', 'k', 'e', 's', 't'}; // not a multiple of four
    sendDatagram(39112, malformed);
    spinFor(150ms);
    EXPECT_EQ(processor.receivedCount(), 0u);
    EXPECT_TRUE(test::appLinesSince(before, "Failed to parse OSC message").empty()) << "dropped without a line";
    EXPECT_FALSE(handler->hasReceivedData());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());

    sendDatagram(39112, messageBytes("/kestrin/record/start"));
    ASSERT_TRUE(received("/kestrin/record/start"));
    EXPECT_FALSE(handler->hasReceivedData()) << "this handler never notes received data";
    EXPECT_EQ(processor.lastMessage()->arguments, std::vector{OSCArguments::int32(1)});

    // The same address again at once is handed over too: the processor
    // alone judges repeats, over every source.
    sendDatagram(39112, messageBytes("/kestrin/record/start"));
    ASSERT_TRUE(spinUntil([&] { return processor.receivedCount() == 2; }, 2s));
}

TEST_F(OSCActionsHandlerTest, BundlesWaitForTheirTimeUnlessTheConnectionIgnoresTimeTags) {
    const auto later = OSCTimeTag::fromTimePoint(std::chrono::system_clock::now() + 30s);
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        OSCActionsProcessor fresh;
        connection = makeOSCActionsConnection();
        connection->setPort(39113);
        connection->setIgnoreBundleTimeTags(ignore);
        handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, fresh.sink());
        EXPECT_EQ(handler->bundleProcessor().ignoreTimeTags(), ignore);
        startAndWaitListening();
        sendDatagram(39113, bundleBytes("/kestrin/snapshot", later));
        if (ignore) {
            EXPECT_TRUE(spinUntil([&] { return fresh.receivedCount() == 1; }, 10s));
        } else {
            EXPECT_TRUE(spinUntil([&] { return handler->bundleProcessor().heldBundleCount() == 1; }, 10s));
            EXPECT_EQ(fresh.receivedCount(), 0u);
        }
        handler->stop();
        handler.reset();
        spinFor(20ms);
    }
}

// Datagrams that queue up while the handler's queue is busy are taken in one
// wake-up and handed over as one burst; the bundles among them, due at once,
// go by the bundle processor and over as bursts of their own. Every message
// is taken, the lone ones in datagram order, a bundle's in bundle order: the
// show name and number sets that act are in that order, and the last of each
// acts (sets in a row may keep only the latest). The addresses alternate
// with a carriage return (the same command), so no message is a repeat of
// the one before, whatever the merged order. A console's own traffic among
// them, lone or bundled, is not handed over.
TEST_F(OSCActionsHandlerTest, ABurstMixingBundlesAndMessagesActsOnEveryMessageInOrder) {
    auto targets = test::ActionsTargetsDouble::make();
    processor.setTargets(targets->targets(targets));
    build(Method::udp, 39119);
    startAndWaitListening();

    std::vector<std::vector<std::uint8_t>> datagrams;
    std::vector<std::string> names, numbers;
    int lone = 0;
    int bundled = 0;
    for (int i = 0; i < 60; ++i) {
        if (i % 4 == 3) {
            std::vector<OSCPacket> elements;
            for (int k = 0; k < 3; ++k, ++bundled) {
                const std::string address = bundled % 2 ? "/kestrin/shownumber/set\r" : "/kestrin/shownumber/set";
                elements.emplace_back(OSCMessage{address, {OSCArguments::int32(10 + bundled)}});
                numbers.push_back("setShowNumber(" + std::to_string(10 + bundled) + ")");
                if (k == 1) elements.emplace_back(OSCMessage{"/eos/out/active/cue/" + std::to_string(i), {}});
            }
            datagrams.push_back(encodeOSCPacket(OSCBundle{OSCTimeTag::immediate(), std::move(elements)}));
        } else if (i % 4 == 1 && i % 3 == 0) {
            datagrams.push_back(encodeOSCPacket(OSCMessage{"/eos/out/event/cue/1/" + std::to_string(i) + "/fire", {}}));
        } else {
            const std::string address = lone % 2 ? "/kestrin/showname/set\r" : "/kestrin/showname/set";
            const std::string name = "Lone" + std::to_string(lone++);
            datagrams.push_back(encodeOSCPacket(OSCMessage{address, {OSCArguments::string(name)}}));
            names.push_back("setShowName(" + name + ")");
        }
    }

    std::promise<void> release;
    OSCActionsConnectionHandler::queue()->async([gate = release.get_future().share()] { gate.wait(); });
    for (const auto& datagram : datagrams) sendDatagram(39119, datagram);
    release.set_value();

    const auto total = names.size() + numbers.size();
    const auto actedLast = [&] {
        const auto calls = targets->calls();
        return std::find(calls.begin(), calls.end(), names.back()) != calls.end() &&
               std::find(calls.begin(), calls.end(), numbers.back()) != calls.end();
    };
    ASSERT_TRUE(spinUntil(actedLast, 3s)) << testing::PrintToString(targets->calls());
    spinFor(20ms);
    EXPECT_EQ(processor.receivedCount(), total);
    EXPECT_EQ(processor.droppedCount(), 0u);
    std::vector<std::string> gotNames, gotNumbers;
    for (const auto& call : targets->calls()) (call.starts_with("setShowName") ? gotNames : gotNumbers).push_back(call);
    // Each acted once at most, in the order sent, and the last one acted last.
    const auto inOrder = [](const std::vector<std::string>& got, const std::vector<std::string>& sent) {
        auto at = sent.begin();
        for (const auto& call : got) {
            at = std::find(at, sent.end(), call);
            if (at == sent.end()) return false;
            ++at;
        }
        return !got.empty() && got.back() == sent.back();
    };
    EXPECT_TRUE(inOrder(gotNames, names)) << testing::PrintToString(gotNames);
    EXPECT_TRUE(inOrder(gotNumbers, numbers)) << testing::PrintToString(gotNumbers);
}

TEST_F(OSCActionsHandlerTest, TCPServerTakesFramesInTheStoredFraming) {
    for (auto framing : {OSCStreamFraming::plh, OSCStreamFraming::slip}) {
        SCOPED_TRACE(static_cast<int>(framing));
        build(Method::tcpServer, 39114);
        connection->setStreamFraming(framing);
        handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, processor.sink());
        startAndWaitListening();
        EXPECT_FALSE(tcpPortFree(39114));

        asio::io_context io;
        asio::ip::tcp::socket peer(io);
        peer.connect({loopback, 39114});
        auto framer = OSCStreamFramer::make(OSCStreamFramings::transportFraming().at(framing));
        const std::string address = framing == OSCStreamFraming::slip ? "/kestrin/slip" : "/kestrin/plh";
        const std::vector<std::uint8_t> garbage{1, 2, 3};
        asio::write(peer, asio::buffer(framer->frame(garbage)));
        asio::write(peer, asio::buffer(framer->frame(messageBytes(address))));
        EXPECT_TRUE(received(address));
        EXPECT_TRUE(spinUntil([&] { return handler->tcpServer()->clientCount() == 1; }, 1s));

        handler->stop();
        EXPECT_TRUE(spinUntil([&] { return tcpPortFree(39114); }, 10s)) << "the server still holds its port";
        handler.reset();
    }
}

// A client reconnecting in a loop gives one line for its address, not one
// per connection.
TEST_F(OSCActionsHandlerTest, ReconnectingClientsAreLoggedOnceThenSummarised) {
    build(Method::tcpServer, 39115);
    handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, processor.sink());
    startAndWaitListening();
    const auto count = [](const std::string& text) {
        const auto lines = test::appLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // The client's host, not its port, which changes at every connection.
    const std::string connected = "OSC actions client at [127.0.0.1] connected to TCP server for connection";
    const std::string disconnected = "OSC actions client at [127.0.0.1] disconnected from TCP server for connection";
    const auto connectedBefore = count(connected);
    const auto disconnectedBefore = count(disconnected);
    asio::io_context io;
    for (int i = 0; i < 6; ++i) {
        asio::ip::tcp::socket peer(io);
        peer.connect({loopback, 39115});
        ASSERT_TRUE(spinUntil([&] { return handler->tcpServer()->clientCount() == 1; }, 10s));
        peer.close();
        ASSERT_TRUE(spinUntil([&] { return handler->tcpServer()->clientCount() == 0; }, 10s));
    }
    spinFor(50ms);
    EXPECT_EQ(count(connected) - connectedBefore, 1);
    EXPECT_EQ(count(disconnected) - disconnectedBefore, 1);
    handler->stop();
    EXPECT_TRUE(spinUntil([&] { return tcpPortFree(39115); }, 10s));
    handler.reset();
}

// The server lines read "using UDP" for the TCP server as for the UDP one.
TEST_F(OSCActionsHandlerTest, ServerLinesSayUDPForBothServers) {
    struct Case {
        Method method;
        std::uint16_t port;
        const char* name;
    };
    const Case cases[] = {{Method::udp, 39120, "udp"}, {Method::tcpServer, 39121, "tcp server"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.method, c.port);
        connection->info().setName("Desk");
        const std::string tail = std::string(" for connection Desk (") +
                                 connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ")";
        const auto before = test::appLines().size();
        startAndWaitListening();
        handler->stop();
        ASSERT_TRUE(spinUntil([&] { return !handler->isListening(); }, 10s));
        const auto listening = test::appLinesSince(before, "Listening for OSC actions using ");
        ASSERT_EQ(listening.size(), 1u);
        EXPECT_TRUE(listening[0].ends_with("Listening for OSC actions using UDP" + tail))
            << listening[0];
        // A UDP socket's close is told from the main thread.
        ASSERT_TRUE(spinUntil([&] { return !test::appLinesSince(before, "Stopped listening for OSC actions").empty(); },
                              10s));
        spinFor(50ms);
        const auto stopped = test::appLinesSince(before, "Stopped listening for OSC actions using ");
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_TRUE(stopped[0].ends_with("Stopped listening for OSC actions using UDP" + tail))
            << stopped[0];
        handler.reset();
    }

    // A TCP server whose port is taken says so with the same words.
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io, {asio::ip::tcp::v4(), 39119});
    build(Method::tcpServer, 39119);
    const auto before = test::appLines().size();
    handler->start();
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 10s));
    ASSERT_TRUE(spinUntil([&] { return !test::appLinesSince(before, "Stopped listening for OSC actions").empty(); },
                          10s));
    const auto failed = test::appLinesSince(before, "Stopped listening for OSC actions");
    EXPECT_NE(failed[0].find("Stopped listening for OSC actions using UDP for connection "), std::string::npos)
        << failed[0];
    EXPECT_NE(failed[0].find(") with error "), std::string::npos) << failed[0];
}

// The TCP server's listening socket tells its end as the UDP socket does: an
// enabled source reads disconnected with one stop line and one event (a
// warning with the error when the socket broke); a disabled one keeps its
// status and says nothing. A restart onto another port writes no stop line.
TEST_F(OSCActionsHandlerTest, ATCPServerThatStopsListeningIsReportedOnceWhileEnabled) {
    EventStore events;
    EventStore::install(&events);
    NetworkModel model;
    const auto posted = [&](const char* key, AppEventSeverity severity) {
        return std::count_if(events.events().begin(), events.events().end(), [&](const AppEvent& e) {
            return e.category == AppEventCategory::actions && e.message.key == key && e.severity == severity;
        });
    };
    const auto disconnectedEvents = [&] {
        return posted("EVENT_MESSAGE_CONNECTION_DISCONNECTED", AppEventSeverity::info) +
               posted("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR", AppEventSeverity::warning);
    };
    struct Case {
        const char* name;
        bool enabled;
        bool broken; // the listening socket fails instead of being stopped
    };
    const Case cases[] = {{"stopped", true, false}, {"broken", true, true}, {"stopped while disabled", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto port = test::freeUdpPort();
        build(Method::tcpServer, port);
        handler = OSCActionsConnectionHandler::make(connection, &model, 7, discovery, processor.sink());
        connection->info().setName("Desk");
        startAndWaitListening();
        const auto before = test::appLines().size();
        const auto eventsBefore = disconnectedEvents();
        if (!c.enabled) {
            connection->setEnabled(false);
            connection->info().setStatus(ConnectionStatus::disabled());
        }
        if (c.broken)
            ASSERT_TRUE(test::breakListeningSocket(port));
        else
            handler->stop();
        ASSERT_TRUE(spinUntil([&] { return !handler->isListening(); }, 10s));
        const std::string stopLine = "Stopped listening for OSC actions using UDP for connection Desk (" +
                                     connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ")";
        if (c.enabled) {
            ASSERT_TRUE(spinUntil([&] { return disconnectedEvents() == eventsBefore + 1; }, 10s));
            spinFor(100ms);
            const auto status = connection->info().status();
            EXPECT_EQ(status.statusCase(), ConnectionStatus::Case::disconnected);
            EXPECT_EQ(status.error().has_value(), c.broken);
            const auto lines = test::appLinesSince(before, "Stopped listening for OSC actions");
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].ends_with(c.broken ? stopLine + " with error " + status.error()->toStdString()
                                                    : stopLine))
                << lines[0];
            EXPECT_EQ(posted(c.broken ? "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"
                                      : "EVENT_MESSAGE_CONNECTION_DISCONNECTED",
                             c.broken ? AppEventSeverity::warning : AppEventSeverity::info),
                      1);
        } else {
            spinFor(300ms);
            EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
            EXPECT_TRUE(test::appLinesSince(before, "Stopped listening for OSC actions").empty());
            EXPECT_EQ(disconnectedEvents(), eventsBefore);
        }
        handler->stop();
        handler.reset();
        events.clear();
    }

    const auto port = test::freeUdpPort();
    build(Method::tcpServer, port);
    handler = OSCActionsConnectionHandler::make(connection, &model, 7, discovery, processor.sink());
    startAndWaitListening();
    const auto before = test::appLines().size();
    auto moved = test::freeUdpPort();
    while (moved == port) moved = test::freeUdpPort();
    connection->setPort(moved);
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return !tcpPortFree(moved) && tcpPortFree(port); }, 10s));
    spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(test::appLinesSince(before, "Stopped listening for OSC actions").empty());
    EXPECT_EQ(disconnectedEvents(), 0);
    EventStore::install(nullptr);
}

TEST_F(OSCActionsHandlerTest, TCPClientDialsItsHostAndReadsFrames) {
    asio::io_context io;
    asio::ip::tcp::acceptor console(io, {loopback, 0});
    const auto port = console.local_endpoint().port();
    build(Method::tcpClient, port);
    connection->setStreamFraming(OSCStreamFraming::slip);
    handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, processor.sink());
    handler->start();

    asio::ip::tcp::socket accepted(io);
    console.accept(accepted); // blocks until the handler dials
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 10s));
    EXPECT_TRUE(handler->isListening());
    OSCSLIPFramer framer;
    asio::write(accepted, asio::buffer(framer.frame(messageBytes("/kestrin/record/stop"))));
    EXPECT_TRUE(received("/kestrin/record/stop"));

    accepted.close();
    EXPECT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 10s));
    EXPECT_FALSE(handler->isListening());
}

// A TCP client that cannot reach its server says why, once per error; a
// disabled source keeps its status when its connection goes.
TEST_F(OSCActionsHandlerTest, ATCPClientThatCannotConnectSaysWhyOnceAndADisabledOneKeepsItsStatus) {
    EventStore events;
    EventStore::install(&events);
    NetworkModel model;
    const auto warnings = [&] {
        spinFor(20ms);
        return std::count_if(events.events().begin(), events.events().end(), [](const AppEvent& e) {
            return e.category == AppEventCategory::actions &&
                   e.message.key == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR";
        });
    };
    // A port nobody listens on.
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {loopback, 0});
    const auto closed = probe.local_endpoint().port();
    probe.close();
    build(Method::tcpClient, closed);
    handler = OSCActionsConnectionHandler::make(connection, &model, std::nullopt, discovery, processor.sink());
    const auto before = test::appLines().size();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().error().has_value(); }, 10s));
    const auto failed = connection->info().status();
    ASSERT_TRUE(spinUntil([&] { return warnings() == 1; }, 5s));
    const std::string line = "Disconnected from OSC actions at [127.0.0.1] using TCP client for connection ";
    auto lines = test::appLinesSince(before, line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" with error " + failed.error()->toStdString())) << lines[0];
    // The connection is named by its status there, not by its name.
    EXPECT_NE(lines[0].find(line + "disconnected(Optional(\"" + failed.error()->toStdString() + "\")) ("),
              std::string::npos)
        << lines[0];
    for (int i = 0; i < 2; ++i) {
        handler->revive();
        spinFor(200ms);
    }
    EXPECT_EQ(connection->info().status(), failed);
    EXPECT_EQ(warnings(), 1) << "the same failure is posted once";
    EXPECT_EQ(test::appLinesSince(before, line).size(), 1u);

    // Connected, then disabled as the network model does it: the connection
    // that goes leaves the status disabled.
    asio::ip::tcp::acceptor console(io, {loopback, 0});
    connection->setPort(console.local_endpoint().port());
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    asio::ip::tcp::socket accepted(io);
    console.accept(accepted);
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 10s));
    connection->setEnabled(false);
    connection->info().setStatus(ConnectionStatus::disabled());
    ASSERT_TRUE(handler->isStopRequired());
    handler->stop();
    ASSERT_TRUE(spinUntil([&] { return !handler->isListening(); }, 10s));
    spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(warnings(), 1);
}

TEST_F(OSCActionsHandlerTest, StopReleasesTheUDPPortAndRestartBindsItAgain) {
    build(Method::udp, 39115);
    startAndWaitListening();
    EXPECT_FALSE(udpPortFree(39115));
    handler->stop();
    EXPECT_TRUE(spinUntil([&] { return udpPortFree(39115); }, 10s));

    handler->restart();
    EXPECT_TRUE(spinUntil([&] { return handler->isListening(); }, 10s));
    sendDatagram(39115, messageBytes("/kestrin/record/start"));
    EXPECT_TRUE(received("/kestrin/record/start"));
}

TEST_F(OSCActionsHandlerTest, MethodChangeNeedsRestartAndReplacesTheTransport) {
    // A port nothing holds over either transport: a fixed one lies in the
    // range the kernel hands out to other tests' connections.
    std::uint16_t port = test::freeUdpPort();
    while (!test::tcpPortFree(port)) port = test::freeUdpPort();
    build(Method::udp, port);
    connection->setHostname("192.0.2.9"); // unused by UDP
    EXPECT_FALSE(handler->isRestartRequired());
    connection->setMethod(Method::tcpServer);
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_NE(handler->tcpServer(), nullptr);
    EXPECT_EQ(handler->udpServer(), nullptr);
    EXPECT_TRUE(spinUntil([&] { return handler->isListening(); }, 10s));
    EXPECT_FALSE(handler->isRestartRequired());
    EXPECT_FALSE(handler->isStartRequired());

    // Disabled, with no transport of the new method yet: a start is asked
    // for all the same, and the start only shows it disabled.
    connection->setEnabled(false);
    connection->setMethod(Method::tcpClient);
    EXPECT_TRUE(handler->isStartRequired());
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isStartRequired());
}

} // namespace
} // namespace osc_actions_connection_handler_test
} // namespace kestrin
