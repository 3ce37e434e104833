// What a custom OSC connection keeps of the messages it receives, which
// widget handlers it wakes, and what it hands to the OSC actions. Sockets on
// loopback inside the test namespace.
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/customosc/model/CustomOSCConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "support/LibloPeer.h"
#include "support/LogLines.h"
#include "support/OSCVariableHandlerFixture.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using Args = std::vector<OSCArgument>;
using Parts = std::vector<std::string>;

// A test sends a message, waits until the handler has taken it, drains the widget feeds and only
// then reads what a reader was handed. Deliveries run on the feeds' own queue, so the table can be
// up to date before a reader has been woken.
class CustomOSCHandlerTest
    : public test::OSCVariableHandlerFixture<CustomOSCConnection, CustomOSCConnectionHandler, ConnectionKind::customOSC> {};

TEST_F(CustomOSCHandlerTest, TheDefaultVariablesAllTakeAMessageToTheirAddressOnce) {
    // The number given to a feed is the id of the variable it reads: 3 is one of the connection's
    // twenty, 25 is not.
    const auto reader = addFeed({3});
    const auto other = addFeed({25});
    const OSCMessage five{"/kestrin/address", {OSCArguments::int32(5)}};
    ASSERT_TRUE(sendAndWait(five));
    drainFeeds();
    const auto table = handler->addressVariableArguments();
    // The default variables share one address, so a single message fills all twenty entries, with
    // no extra parts because the addresses are equal.
    ASSERT_EQ(table.size(), 20u);
    for (const auto& [variable, values] : table) {
        EXPECT_EQ(values.arguments, Args{OSCArguments::int32(5)}) << variable.id();
        EXPECT_TRUE(values.extraParts.empty());
    }
    ASSERT_EQ(reader->updates().size(), 1u);
    EXPECT_EQ(reader->updates()[0].size(), 20u) << "the whole table, not only what changed";
    EXPECT_TRUE(other->updates().empty()) << "a pattern that reads no variable of the connection is not woken";
    EXPECT_EQ(forwardedMessages(), std::vector<OSCMessage>{five});

    // The same values again wake nobody, but still reach the actions, which judge repeats.
    const OSCMessage again{"/kestrin/address", {OSCArguments::int32(5)}, };
    // A repeat changes nothing in the table, so its arrival can only be seen in the number of
    // forwarded messages, which goes from one to two.
    send(again);
    ASSERT_TRUE(spinUntil([&] { return forwardedMessages().size() == 2; }));
    drainFeeds();
    EXPECT_EQ(reader->updates().size(), 1u);

    // An integer 1 and a float 1.0 differ.
    ASSERT_TRUE(sendAndWait({"/kestrin/address", {OSCArguments::int32(1)}}));
    drainFeeds();
    // The value went from integer 5 to integer 1, which is the second wake. The float that follows
    // has the same numeric value, so a third wake shows that the type counts in the comparison.
    ASSERT_EQ(reader->updates().size(), 2u);
    ASSERT_TRUE(sendAndWait({"/kestrin/address", {OSCArguments::float32(1.0f)}}));
    drainFeeds();
    EXPECT_EQ(reader->updates().size(), 3u);
}

TEST_F(CustomOSCHandlerTest, OnlyWidgetsReadingAChangedVariableAreWokenWithItsExtraParts) {
    auto variables = CustomOSCConnection::defaultVariables();
    // Variables 3 and 5 leave the shared default address, so /show/light reaches only 5 and
    // /show/cue/12/go only 3. The other eighteen match neither.
    variables[3].setAddress("/show/cue");
    variables[5].setAddress("/show/light");
    connection->setVariables(variables);
    handler->setVariables(variables);
    const auto readsThree = addFeed({3});
    ASSERT_TRUE(sendAndWait({"/show/light", {OSCArguments::string("on")}}));
    drainFeeds();
    EXPECT_TRUE(readsThree->updates().empty());

    ASSERT_TRUE(sendAndWait({"/show/cue/12/go", {OSCArguments::int32(5)}}));
    drainFeeds();
    ASSERT_EQ(readsThree->updates().size(), 1u);
    // The list is held in a local because table refers into it.
    const auto updates = readsThree->updates();
    const auto& table = updates[0];
    EXPECT_EQ(table.at(3).arguments, Args{OSCArguments::int32(5)});
    EXPECT_EQ(table.at(3).extraParts, (Parts{"12", "go"}));
    // The reader was not woken for variable 5, yet its next table carries that value, since a wake
    // hands over the whole table.
    EXPECT_EQ(table.at(5).arguments, Args{OSCArguments::string("on")});
    EXPECT_TRUE(forwardedMessages().empty()) << "only addresses under /kestrin go to the actions";

    // /kestrinx is under the root as plain text: the actions judge it.
    ASSERT_TRUE(sendAndWait({"/kestrinx", {}}));
    // The count covers the whole test: neither /show message was forwarded, so the one entry is
    // /kestrinx.
    EXPECT_EQ(forwardedMessages().size(), 1u);
}

TEST_F(CustomOSCHandlerTest, AnEditedAddressStartsEmptyWhileTheOthersKeepTheirValues) {
    // This gives all twenty variables the value 9 and the extra part 7, so the edit below has
    // something to clear and something to keep.
    ASSERT_TRUE(sendAndWait({"/kestrin/address/7", {OSCArguments::int32(9)}}));
    auto variables = connection->variables();
    variables[2].setAddress("/elsewhere");
    connection->setVariables(variables);
    handler->setVariables(variables);
    // An empty task run synchronously on the handler's queue returns after the work queued before
    // it, so the table read next already reflects the edit.
    handler->queue()->sync([] {});
    const auto table = handler->addressVariableArguments();
    ASSERT_EQ(table.size(), 20u);
    // The edited variable keeps its entry, only without arguments, which is why the table still
    // counts twenty.
    EXPECT_TRUE(valuesOf(table, 2).arguments.empty());
    EXPECT_EQ(valuesOf(table, 0).arguments, Args{OSCArguments::int32(9)});
    EXPECT_EQ(valuesOf(table, 0).extraParts, Parts{"7"});

    // A refresh hands every bound widget the current table again.
    const auto reader = addFeed({0});
    // No value has changed since this feed was added, so the one update it receives comes from the
    // refresh.
    handler->refreshWidgets();
    handler->queue()->sync([] {});
    drainFeeds();
    ASSERT_EQ(reader->updates().size(), 1u);
    EXPECT_EQ(reader->updates()[0].at(0).arguments, Args{OSCArguments::int32(9)});
}

TEST_F(CustomOSCHandlerTest, OversizedArgumentsAreDroppedAndLoggedAtALimitedRate) {
    const auto reader = addFeed({0});
    // The length of the log now is the mark from which later lines are counted, so lines written
    // earlier do not disturb the count.
    const std::size_t before = test::appLines().size();
    // As large as one datagram carries; a stream frame is cut at its own bound.
    const std::string huge(60000, 'x');
    for (int i = 0; i < 5; ++i) send({"/kestrin/address", {OSCArguments::string(huge)}});
    // With this blob six oversized messages have gone out, five strings and one blob. A single log
    // line is expected for them all, so the rate limit spans both argument types.
    send({"/kestrin/address", {OSCArguments::blob(std::vector<std::uint8_t>(20000, 1))}});
    // The small message goes last as a marker. Its value 2 in every entry shows that none of the
    // large arguments was kept.
    ASSERT_TRUE(sendAndWait({"/kestrin/address", {OSCArguments::int32(2)}}));
    drainFeeds();
    for (const auto& [variable, values] : handler->addressVariableArguments())
        EXPECT_EQ(values.arguments, Args{OSCArguments::int32(2)});
    ASSERT_EQ(reader->updates().size(), 1u);
    // The small message alone may be forwarded. The bound is one at most, not exactly one, because
    // the test does not wait for the forwarding.
    EXPECT_LE(forwardedMessages().size(), 1u) << "an oversized message goes nowhere";
    EXPECT_EQ(test::appLinesSince(before, "Dropped an OSC message of").size(), 1u);
}

// What does not decode is told by its description, once per run of the same
// failure; data that is no OSC at all is dropped without a line.
TEST_F(CustomOSCHandlerTest, ParseFailuresAreToldOncePerRunAndDataThatIsNoOSCIsDropped) {
    const std::size_t before = test::appLines().size();
    // Taking a string_view lets the packets hold zero bytes: the explicit lengths below keep what
    // a plain literal would lose after its first zero.
    const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const auto noOSC = bytes("GET / HTTP/1.1\r\n\r\n");
    // The address fills four bytes with its padding and the type tags four more. The tag i
    // promises a four-byte integer, but the packet ends at byte 8.
    const auto truncated = bytes(std::string_view("/a\0\0,i\0\0", 8)); // its int32 is missing
    // OSC packets come in multiples of four bytes, so five bytes fail on the size alone and give a
    // message different from the truncated packet's.
    const auto oddSize = bytes(std::string_view("/a\0\0,", 5));
    for (int i = 0; i < 3; ++i) test::sendDatagram(port, noOSC);
    for (int i = 0; i < 3; ++i) test::sendDatagram(port, truncated);
    test::sendDatagram(port, oddSize);
    // Taken in order: once this one arrived, so had the others.
    ASSERT_TRUE(sendAndWait({"/kestrin/address", {OSCArguments::int32(1)}}));
    const auto lines = test::appLinesSince(before, "Failed to parse OSC message with error: ");
    // Seven bad datagrams make two lines: none for the three HTTP requests, one for the run of
    // three truncated packets and one for the odd size.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("> [OSC] Failed to parse OSC message with error: the address, type tags or an "
                                   "argument run past the end of the message, or a type is unknown"))
        << lines[0];
    EXPECT_NE(lines[0].find(" [Error] "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("with error: packet size 5 "), std::string::npos) << lines[1];
    // Data that cannot be parsed leaves the transport up and its status unchanged.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
}

// The revival starts the transport of the connection's method only: one of
// a method changed but not applied yet is left down.
TEST_F(CustomOSCHandlerTest, TheRevivalLeavesATransportOfAnotherMethodDown) {
    handler->stop();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(); }));
    connection->setMethod(OSCTransportMethod::tcpServer);
    handler->revive();
    // Nothing is expected to happen, so there is no condition to wait for. A fixed pause gives a
    // wrongly started transport time to show itself on the port.
    test::spinFor(200ms);
    EXPECT_TRUE(test::udpPortFree(port));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected());

    connection->setMethod(OSCTransportMethod::udp);
    // The same call now brings the port back, which shows that the method alone held the first
    // revival down.
    handler->revive();
    EXPECT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    EXPECT_FALSE(test::udpPortFree(port));
}

TEST_F(CustomOSCHandlerTest, ATCPServerReportsItsClientsAndKeepsListening) {
    // The events are counted afresh at each call, so the lambda can be polled while new events
    // arrive.
    const auto count = [&](const char* key) {
        return std::count_if(events.events().begin(), events.events().end(),
                             [&](const AppEvent& event) { return event.message.key == key; });
    };
    EXPECT_TRUE(spinUntil([&] { return count("EVENT_MESSAGE_CONNECTION_CONNECTED") == 1; })) << "listening on UDP";
    const std::size_t before = test::appLines().size();
    connection->setMethod(OSCTransportMethod::tcpServer);
    // Changing the method on the connection does not move the transport by itself. The handler
    // reports that a restart is due, and restart() applies it.
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    // The status may still read listening from the UDP transport, so the second connected event is
    // the surer sign that the TCP server is up.
    ASSERT_TRUE(spinUntil([&] { return count("EVENT_MESSAGE_CONNECTION_CONNECTED") == 2; }));
    EXPECT_EQ(test::appLinesSince(before, "Listening for " + localized("CONNECTION_CUSTOM_OSC_TITLE").toStdString() +
                                               " using UDP for connection listening (")
                  .size(),
              1u);

    asio::io_context io;
    // Blocking connects do not need the io_context to be run.
    asio::ip::tcp::socket first(io), second(io);
    first.connect({test::loopback, port});
    second.connect({test::loopback, port});
    // Both clients are counted before one closes, so the single disconnect that follows belongs to
    // a known state of two connected clients.
    ASSERT_TRUE(spinUntil([&] { return count("EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTED") == 2; }));
    first.close();
    ASSERT_TRUE(spinUntil([&] { return count("EVENT_MESSAGE_CONNECTION_CLIENT_DISCONNECTED") == 1; }));
    // A client that leaves does not change the connection's own status: the server goes on
    // listening.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(test::appLinesSince(before, "client at [127.0.0.1] connected using TCP for connection listening (").size(), 2u);
}

// A peer that connects and closes in a loop: the event list keeps a few
// events that still add up to every connection, and is told of them a few
// times a second, not once per connection.
TEST_F(CustomOSCHandlerTest, AConnectStormIsCoalescedIntoAFewEventsThatCountEveryConnection) {
    connection->setMethod(OSCTransportMethod::tcpServer);
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    // The listening status can be left over from UDP. A server with a bound port is what the peer
    // thread needs before it calls tcpServer() and connects.
    ASSERT_TRUE(spinUntil([&] { return handler->tcpServer() && handler->tcpServer()->boundPort(); }));
    test::spinFor(300ms); // the listening event lands first
    int changes = 0;
    QObject::connect(&events, &EventStore::eventsChanged, &events, [&] { ++changes; });

    constexpr std::int64_t storm = 3000;
    const auto started = std::chrono::steady_clock::now();
    // The peer thread sets the flag while this thread polls it, so it has to be atomic.
    std::atomic<bool> done{false};
    // The peer has its own thread so that this one can keep polling the events while the
    // connections are made.
    std::thread peer([&] {
        asio::io_context io;
        for (std::int64_t i = 0; i < storm; ++i) {
            // Under the server's cap per address, so that none is refused unheard.
            while (handler->tcpServer()->clientCount() >= 4) std::this_thread::yield();
            // A new socket in each round makes each round a connection of its own, which is what
            // the final sum counts.
            asio::ip::tcp::socket socket(io);
            socket.connect({test::loopback, port});
            socket.close();
        }
        done = true;
    });
    // Adds up what the event list tells of the storm: connections told singly plus the counts
    // inside the coalesced events. With 4 told singly, the coalesced events must sum to 2996 to
    // reach 3000.
    const auto tally = [&] {
        std::int64_t told = 0, summed = 0, clientEvents = 0;
        for (const auto& event : events.events()) {
            const auto& key = event.message.key;
            if (key == "EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTED") ++told;
            if (key == "EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTIONS_COALESCED") {
                // Argument 1 of a coalesced event is the peer's address and argument 2 the number
                // of connections it stands for.
                summed += std::get<std::int64_t>(event.message.arguments.at(2));
                EXPECT_EQ(std::get<QString>(event.message.arguments.at(1)), QStringLiteral("127.0.0.1"));
            }
            // The shorter prefix also takes in disconnect events, so this number bounds everything
            // the storm adds to the list about clients.
            if (key.starts_with("EVENT_MESSAGE_CONNECTION_CLIENT")) ++clientEvents;
        }
        return std::array<std::int64_t, 3>{told, summed, clientEvents};
    };
    // The result is kept instead of asserted here: a fatal assertion would return before the join,
    // and destroying a thread that is still joinable ends the program. The tally is not read until
    // the peer is done.
    const bool accounted = spinUntil([&] { return done && tally()[0] + tally()[1] == storm; }, 120s);
    peer.join();
    const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const auto [told, summed, clientEvents] = tally();
    EXPECT_TRUE(accounted) << told << " told one by one and " << summed << " summed up of " << storm;
    EXPECT_LE(told, 4) << "only the first connections of the storm are told one by one";
    EXPECT_LT(clientEvents, 100);
    // The elapsed milliseconds divided by the notification interval give the number of intervals,
    // so a storm lasting ten intervals may notify at most twelve times.
    EXPECT_LE(changes, 2 + seconds / EventStore::notificationInterval) << "over " << seconds.count() << " ms";
    EXPECT_EQ(handler->tcpServer()->clientCount(), 0u);
    const auto lines = test::appLinesSince(0, "clients at [127.0.0.1] made ");
    EXPECT_FALSE(lines.empty());
}

TEST_F(CustomOSCHandlerTest, ATCPClientReportsItsServerAndStaysDownWhenItGoes) {
    const auto count = [&](const char* key) {
        return std::count_if(events.events().begin(), events.events().end(),
                             [&](const AppEvent& event) { return event.message.key == key; });
    };
    // The server is held by pointer so that it can be taken down in the middle of the test, and it
    // must exist first because the connection is set to its port.
    auto server = std::make_unique<test::FramedOSCServer>(test::FramedOSCServer::Framing::slip);
    const std::size_t before = test::appLines().size();
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(server->port());
    connection->setMethod(OSCTransportMethod::tcpClient);
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    EXPECT_TRUE(spinUntil([&] {
        return test::appLinesSince(before, "Connected to " + localized("CONNECTION_CUSTOM_OSC_TITLE").toStdString() +
                                               " at [127.0.0.1] using TCP for connection connected (")
                   .size() == 1;
    }));
    // The client can see itself connected before the server has taken the connection in, and a
    // send at that moment would have no peer.
    ASSERT_TRUE(spinUntil([&] { return server->hasClient(); }));
    ASSERT_TRUE(server->send(test::libloSerialised(test::PeerMessage{"/kestrin/address/9", 4})));
    // There may be no last message yet, so its presence is checked before its address is read.
    ASSERT_TRUE(spinUntil([&] { return handler->lastMessage() && handler->lastMessage()->address == "/kestrin/address/9"; }));

    // The restart from UDP may already have left disconnected events, so the expected count is
    // relative to this one.
    const auto disconnected = count("EVENT_MESSAGE_CONNECTION_DISCONNECTED");
    server.reset();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(); }));
    EXPECT_TRUE(spinUntil([&] { return count("EVENT_MESSAGE_CONNECTION_DISCONNECTED") == disconnected + 1; }));
    // A reconnection that must not happen gives nothing to wait for, so a fixed pause precedes the
    // second look at the status.
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected()) << "no reconnection by itself";
    // Its lines write the status with its text only.
    EXPECT_EQ(test::appLinesSince(before, " at [127.0.0.1] for connection disconnected(nil) (").size(), 1u);
}

// One packet SLIP-framed, as a TCP peer writes it.
std::vector<std::uint8_t> slipFrame(const std::vector<std::uint8_t>& packet) {
    // The byte C0 marks both ends of a frame, so inside it C0 is written as DB DC, and DB itself
    // as DB DD. The packet 01 C0 DB becomes C0 01 DB DC DB DD C0.
    std::vector<std::uint8_t> frame{0xC0};
    for (const auto byte : packet) {
        if (byte == 0xC0) {
            frame.insert(frame.end(), {0xDB, 0xDC});
        } else if (byte == 0xDB) {
            frame.insert(frame.end(), {0xDB, 0xDD});
        } else {
            frame.push_back(byte);
        }
    }
    frame.push_back(0xC0);
    return frame;
}

TEST_F(CustomOSCHandlerTest, HugeStringsAndDeepBundlesOnAStreamAreDroppedAndLoggedAtALimitedRate) {
    connection->setMethod(OSCTransportMethod::tcpServer);
    handler->restart();
    // The status already said listening for the UDP server.
    ASSERT_TRUE(spinUntil([&] { return handler->tcpServer() && handler->isTransportRunning(); }));
    const std::size_t before = test::appLines().size();
    asio::io_context io;
    asio::ip::tcp::socket peer(io);
    peer.connect({test::loopback, port});
    // A string of 100000 characters exceeds what a UDP datagram can carry, so only a stream can
    // bring it.
    const std::string huge(100 * 1000, 'x');
    std::vector<std::uint8_t> stream;
    const auto append = [&](const OSCPacket& packet) {
        const auto frame = slipFrame(encodeOSCPacket(packet));
        stream.insert(stream.end(), frame.begin(), frame.end());
    };
    for (int i = 0; i < 20; ++i) append(OSCMessage{"/kestrin/address", {OSCArguments::string(huge)}});
    OSCPacket deep = OSCMessage{"/kestrin/address", {OSCArguments::int32(-1)}};
    // Each pass wraps the packet so far in one more bundle, leaving the message 24 levels down.
    // Its value of -1 would show in the table if it were ever unpacked.
    for (int depth = 0; depth < 24; ++depth) deep = OSCBundle{OSCTimeTag::immediate(), {deep}};
    for (int i = 0; i < 20; ++i) append(deep);
    const OSCMessage last{"/kestrin/address", {OSCArguments::int32(3)}};
    append(last);
    // All 41 frames go out in one write: 20 huge strings, 20 deep bundles and the closing message.
    asio::write(peer, asio::buffer(stream));
    // A stream keeps its order, so once the closing message is the last one taken, the forty
    // frames before it have been dealt with.
    ASSERT_TRUE(spinUntil([&] { return handler->lastMessage() == last; }));
    for (const auto& [variable, values] : handler->addressVariableArguments())
        EXPECT_EQ(values.arguments, Args{OSCArguments::int32(3)});
    EXPECT_EQ(test::appLinesSince(before, "Dropped an OSC message of").size(), 1u);
    EXPECT_LE(test::appLinesSince(before, "Failed to parse OSC message").size(), 1u);
    // Forty unusable frames do not cost the connection its listening state.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
}

TEST_F(CustomOSCHandlerTest, AFloodWhileTheWidgetsAreBusyWakesThemOnceWithTheLatestValues) {
    const auto reader = addFeed({0});
    // The widget queue is held up while the flood arrives.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    // The task owns a share of the flag, so the flag stays valid even if the test body has
    // returned while the task is still looping.
    feeds->queue()->async([release] {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < 300; ++i) send({"/kestrin/address", {OSCArguments::int32(i)}});
    // The value 1000 lies outside the flood's 0 to 299, so it cannot be mistaken for one of them.
    // The outcome is asserted only after the release, because returning earlier would leave the
    // widget queue looping for good.
    const bool taken = sendAndWait({"/kestrin/address", {OSCArguments::int32(1000)}});
    *release = true;
    ASSERT_TRUE(taken);
    drainFeeds();
    const auto updates = reader->updates();
    ASSERT_FALSE(updates.empty());
    // The flood makes 301 changes, and the reader may be woken at most twice for them.
    EXPECT_LE(updates.size(), 2u) << "deliveries waiting for the widgets join instead of queueing";
    // Joining deliveries must not lose the end of the flood: the last table handed over holds the
    // last value sent.
    EXPECT_EQ(updates.back().at(0).arguments, Args{OSCArguments::int32(1000)});
}

} // namespace
} // namespace kestrin
