#include "models/network/transport/OSCTCPClient.h"
#include "models/network/transport/OSCStreamFramer.h"
#include "models/network/transport/OSCTCPServer.h"
#include "support/Fixtures.h"
#include "support/LibloPeer.h"
#include "support/Sockets.h"

#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

// These tests open sockets on 127.0.0.1: run them inside the test namespace.

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class RecordingTCPDelegate : public OSCTCPDelegate {
public:
    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) override {
        std::lock_guard lock(mutex_);
        packets_.push_back(std::move(packet));
        onQueue_ = onQueue_ && SerialQueue::currentLabel() && *SerialQueue::currentLabel() == "app.kestrinhq.Kestrin.OSCTCPTest";
        changed_.notify_all();
    }
    void didFailToDecode(const OSCParseError&, const asio::ip::tcp::endpoint&) override {
        std::lock_guard lock(mutex_);
        ++decodeFailures_;
    }
    void didFailToDecodeData(const OSCParseError& error, std::size_t receivedBytes,
                             const asio::ip::tcp::endpoint& peer) override {
        {
            std::lock_guard lock(mutex_);
            failedReads_.push_back(receivedBytes);
        }
        OSCTCPDelegate::didFailToDecodeData(error, receivedBytes, peer);
    }
    void didConnect(const asio::ip::tcp::endpoint&) override {
        std::lock_guard lock(mutex_);
        ++connects_;
        changed_.notify_all();
    }
    void didDisconnect(const asio::ip::tcp::endpoint&, const std::optional<std::error_code>& error) override {
        std::lock_guard lock(mutex_);
        ++disconnects_;
        lastError_ = error;
        changed_.notify_all();
    }

    void didStopListening(OSCTCPServer&, const std::optional<std::error_code>& error) override {
        std::lock_guard lock(mutex_);
        stops_.push_back(error);
        changed_.notify_all();
    }

    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, condition);
    }
    std::vector<OSCPacket> packets() const {
        std::lock_guard lock(mutex_);
        return packets_;
    }
    std::vector<test::PeerMessage> flatMessages() const {
        std::vector<test::PeerMessage> out;
        for (const auto& packet : packets()) {
            std::vector<OSCMessage> messages;
            if (const auto* b = packet.bundle()) {
                messages = b->flattenedMessages();
            } else {
                messages.push_back(*packet.message());
            }
            for (const auto& m : messages) {
                out.push_back({m.address, m.arguments.empty() ? 0 : OSCArguments::asInt32(m.arguments[0]).value_or(-1)});
            }
        }
        return out;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<OSCPacket> packets_;
    int decodeFailures_ = 0;
    std::vector<std::size_t> failedReads_; // the size of the read each failure came in
    int connects_ = 0;
    int disconnects_ = 0;
    bool onQueue_ = true;
    std::optional<std::error_code> lastError_;
    std::vector<std::optional<std::error_code>> stops_;
};

std::shared_ptr<SerialQueue> testQueue() { return SerialQueue::named("app.kestrinhq.Kestrin.OSCTCPTest"); }

OSCPacket intMessage(const char* address, std::int32_t value) { return OSCMessage{address, {OSCArguments::int32(value)}}; }

struct FramingCase {
    const char* name;
    OSCTransportFraming framing;
    test::LibloSender::Transport libloTransport;
};

class OSCTCPTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(OSCTCPTest, LibloClientToOurServer) {
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPServer server(std::string("lo"), 0, GetParam().framing, testQueue(), delegate);
    server.listen();
    ASSERT_TRUE(server.isListening());
    {
        test::LibloSender sender(GetParam().libloTransport, *server.boundPort());
        ASSERT_TRUE(sender.send(test::PeerMessage{"/cue/1/go", 1})) << sender.error();
        ASSERT_TRUE(sender.send(test::PeerBundle{OSCTimeTag::immediate(), {{"/b/1", 2}, {"/b/2", 3}}, {}}));
        ASSERT_TRUE(sender.send(test::PeerMessage{"/cue/2/go", 4}));
        ASSERT_TRUE(delegate->waitFor([&] { return delegate->packets_.size() >= 3; })) << delegate->packets_.size();
    }
    EXPECT_EQ(delegate->flatMessages(),
              (std::vector<test::PeerMessage>{{"/cue/1/go", 1}, {"/b/1", 2}, {"/b/2", 3}, {"/cue/2/go", 4}}));
    EXPECT_TRUE(delegate->packets()[1].isBundle());
    EXPECT_TRUE(delegate->onQueue_);
    EXPECT_EQ(delegate->decodeFailures_, 0);
    // The peer closing is reported as a plain disconnect.
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->disconnects_ == 1; }));
    EXPECT_FALSE(delegate->lastError_);
    EXPECT_EQ(server.clientCount(), 0u);
}

TEST_P(OSCTCPTest, OurClientToLibloServer) {
    test::LibloTCPReceiver receiver;
    ASSERT_NE(receiver.port(), 0);
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPClient client("127.0.0.1", receiver.port(), GetParam().framing, testQueue(), delegate);
    client.connect();
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->connects_ == 1; }));
    EXPECT_TRUE(client.isConnected());
    client.send(intMessage("/eos/key/go", 7));
    client.send(OSCBundle{OSCTimeTag::immediate(), {intMessage("/b/1", 8), intMessage("/b/2", 9)}});
    EXPECT_TRUE(test::spinUntil([&] { return receiver.messages().size() >= 3; }, 3s));
    EXPECT_EQ(receiver.messages(),
              (std::vector<test::PeerMessage>{{"/eos/key/go", 7}, {"/b/1", 8}, {"/b/2", 9}}));
}

TEST_P(OSCTCPTest, OurClientAndServerBothWays) {
    auto serverSide = std::make_shared<RecordingTCPDelegate>();
    auto clientSide = std::make_shared<RecordingTCPDelegate>();
    OSCTCPServer server(std::nullopt, 0, GetParam().framing, testQueue(), serverSide);
    server.listen();
    OSCTCPClient client("127.0.0.1", *server.boundPort(), GetParam().framing, testQueue(), clientSide);
    client.connect();
    ASSERT_TRUE(serverSide->waitFor([&] { return serverSide->connects_ == 1; }));
    ASSERT_TRUE(clientSide->waitFor([&] { return clientSide->connects_ == 1; }));
    // Blob bytes that SLIP must escape.
    const std::vector<std::uint8_t> awkward{0xC0, 0xDB, 0xC0};
    const OSCPacket up = OSCMessage{"/up", {OSCArguments::blob(awkward)}};
    const OSCPacket down = OSCBundle{OSCTimeTag{3900000000u, 5}, {intMessage("/down", 1)}};
    client.send(up);
    server.send(down);
    ASSERT_TRUE(serverSide->waitFor([&] { return serverSide->packets_.size() == 1; }));
    ASSERT_TRUE(clientSide->waitFor([&] { return clientSide->packets_.size() == 1; }));
    EXPECT_EQ(serverSide->packets()[0], up);
    EXPECT_EQ(clientSide->packets()[0], down);
    server.close();
    ASSERT_TRUE(clientSide->waitFor([&] { return clientSide->disconnects_ == 1; }));
    EXPECT_FALSE(client.isConnected());
}

INSTANTIATE_TEST_SUITE_P(OSCFramings, OSCTCPTest,
                         ::testing::Values(FramingCase{"plh", OSCTransportFraming::packetLengthHeader,
                                                       test::LibloSender::Transport::tcpPacketLength},
                                           FramingCase{"slip", OSCTransportFraming::slip,
                                                       test::LibloSender::Transport::tcpSLIP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A raw socket sends what no OSC library would: a bad frame between good ones.
TEST(OSCTCPStreamTest, BadFrameInTheMiddleCostsOnlyItself) {
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPServer server(std::nullopt, 0, OSCTransportFraming::packetLengthHeader, testQueue(), delegate);
    server.listen();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(*server.boundPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    OSCPacketLengthFramer framer;
    std::vector<std::uint8_t> stream;
    for (const auto& frame : {framer.frame(encodeOSCPacket(intMessage("/first", 1))),
                              framer.frame(std::vector<std::uint8_t>{'/', 'x', 'y', 'z'}),
                              framer.frame(encodeOSCPacket(intMessage("/last", 2)))}) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_EQ(::send(fd, stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->packets_.size() == 2; }));
    EXPECT_EQ(delegate->decodeFailures_, 1);
    EXPECT_EQ(delegate->flatMessages(), (std::vector<test::PeerMessage>{{"/first", 1}, {"/last", 2}}));
    ::close(fd);
}

// A 2 GB length header: the link ends at once with its reason, instead of
// waiting for bytes that never come.
TEST(OSCTCPStreamTest, ALengthBeyondTheLargestPacketEndsTheLink) {
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPServer server(std::nullopt, 0, OSCTransportFraming::packetLengthHeader, testQueue(), delegate);
    server.listen();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(*server.boundPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    OSCPacketLengthFramer framer;
    std::vector<std::uint8_t> stream = framer.frame(encodeOSCPacket(intMessage("/first", 1)));
    for (const std::uint8_t byte : {0x80, 0x00, 0x00, 0x00, 0x2F, 0x61}) stream.push_back(byte);
    ASSERT_EQ(::send(fd, stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->disconnects_ == 1; }));
    ASSERT_TRUE(delegate->lastError_);
    EXPECT_EQ(*delegate->lastError_, std::make_error_code(std::errc::message_size));
    EXPECT_EQ(delegate->flatMessages(), (std::vector<test::PeerMessage>{{"/first", 1}}));
    const auto lines = test::appLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Closing the OSC TCP link with 127.0.0.1:") != std::string::npos &&
               line.find("a packet length of 2147483648 bytes") != std::string::npos;
    }));
    // The peer sees the link closed.
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
}

// A raw connection to the server from one of the loopback addresses.
int connectFrom(const char* source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
}

// Whether the server closed the connection (end of stream within the wait).
bool closedByServer(int fd, int waitMs = 2000) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, waitMs) != 1) return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Connections are capped per server and per address, refusals are logged
// once and then summarised, and silent clients are closed.
TEST(OSCTCPServerTest, CapsConnectionsAndClosesIdleOnes) {
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPServer server(std::nullopt, 0, OSCTransportFraming::packetLengthHeader, testQueue(), delegate,
                        OSCTCPServer::Limits{5, 2, std::chrono::milliseconds(400)});
    server.listen();
    const auto port = *server.boundPort();
    std::vector<int> kept;
    std::vector<int> refused;
    const auto keep = [&](const char* source) {
        kept.push_back(connectFrom(source, port));
        return kept.back() >= 0 && delegate->waitFor([&] { return server.clientCount() == kept.size(); });
    };
    const auto refuse = [&](const char* source) {
        refused.push_back(connectFrom(source, port));
        return refused.back() >= 0 && closedByServer(refused.back());
    };
    for (const char* source : {"127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.2"}) ASSERT_TRUE(keep(source));
    // Beyond the cap per address, then beyond the server's cap.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(refuse("127.0.0.1"));
    ASSERT_TRUE(keep("127.0.0.3"));
    ASSERT_TRUE(refuse("127.0.0.4"));
    for (const int fd : refused) ::close(fd);
    EXPECT_EQ(server.clientCount(), 5u);
    EXPECT_EQ(delegate->connects_, 5);

    // Silent clients go after the idle timeout.
    for (const int fd : kept) {
        EXPECT_TRUE(closedByServer(fd, 3000));
        ::close(fd);
    }
    ASSERT_TRUE(delegate->waitFor([&] { return server.clientCount() == 0; }));

    server.close();
    const auto countLines = [](const std::string& text) {
        const auto lines = test::appLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const std::string portText = " to port " + std::to_string(port);
    ASSERT_TRUE(delegate->waitFor(
        [&] { return countLines("Refused 5 more TCP connections from 127.0.0.1" + portText) == 1; }));
    EXPECT_EQ(countLines("Refused a TCP connection from 127.0.0.1" + portText +
                         ": that address holds its limit of 2 connections"), 1)
        << [] {
               std::string all;
               for (const auto& line : test::appLines())
                   if (line.find("Refused") != std::string::npos) all += line + "\n";
               return all;
           }();
    EXPECT_EQ(countLines("Refused a TCP connection from 127.0.0.4" + portText +
                         ": the server holds its limit of 5 connections"), 1);
}

// The listening socket's end is told once per listen: without an error when
// closed, with the error that broke it otherwise; a destroyed server tells
// nothing.
TEST(OSCTCPServerTest, TheEndOfEachListenIsToldOnce) {
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    const auto stops = [&] {
        std::lock_guard lock(delegate->mutex_);
        return delegate->stops_;
    };
    OSCTCPServer server(std::nullopt, 0, OSCTransportFraming::slip, testQueue(), delegate);
    server.close();
    server.listen();
    server.close();
    server.close();
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->stops_.size() == 1; }));
    testQueue()->sync([] {});
    EXPECT_EQ(stops(), (std::vector<std::optional<std::error_code>>{std::nullopt})) << "one listen, one report";

    server.listen();
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(test::breakListeningSocket(*server.boundPort()));
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->stops_.size() == 2; }));
    const auto broken = stops().back();
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->value(), EINVAL) << broken->message();
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(server.boundPort());
    // It listens again after the failure.
    server.listen();
    EXPECT_TRUE(server.isListening());

    {
        OSCTCPServer gone(std::nullopt, 0, OSCTransportFraming::slip, testQueue(), delegate);
        gone.listen();
    }
    server.close();
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->stops_.size() == 3; }));
    testQueue()->sync([] {});
    EXPECT_EQ(stops().size(), 3u) << "the destroyed server is not reported";
}

TEST(OSCTCPServerTest, VanishedInterfaceFailsInsteadOfBindingEverywhere) {
    OSCTCPServer server(std::string("nosuchif0"), 0, OSCTransportFraming::slip, testQueue(), {});
    try {
        server.listen();
        ADD_FAILURE() << "listened";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENODEV);
    }
    EXPECT_FALSE(server.isListening());
}

TEST(OSCTCPClientTest, RefusedConnectionIsReportedAsADisconnect) {
    // A port that was just free: nothing listens there.
    int port = 0;
    {
        OSCTCPServer probe(std::nullopt, 0, OSCTransportFraming::slip, testQueue(), {});
        probe.listen();
        port = *probe.boundPort();
    }
    auto delegate = std::make_shared<RecordingTCPDelegate>();
    OSCTCPClient client("127.0.0.1", static_cast<std::uint16_t>(port), OSCTransportFraming::slip, testQueue(), delegate);
    client.connect();
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->disconnects_ == 1; }));
    ASSERT_TRUE(delegate->lastError_);
    EXPECT_EQ(*delegate->lastError_, asio::error::connection_refused);
    EXPECT_FALSE(client.isConnected());
}

// A peer whose replies outgrow the common OSC packet limit (QLab's cue
// lists): read whole when the client is given the room, dropped otherwise,
// and the stream goes on either way.
TEST(OSCTCPClientTest, MessagesBeyondTheCommonLimitAreReadOnlyWhereAllowed) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "default");
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        auto delegate = std::make_shared<RecordingTCPDelegate>();
        OSCTCPClient client("127.0.0.1", acceptor.local_endpoint().port(), OSCTransportFraming::slip, testQueue(),
                            delegate);
        if (allowed) client.setMaximumPacketSize(std::size_t(8) << 20);
        client.connect();
        asio::ip::tcp::socket peer(io);
        acceptor.accept(peer);
        // "/big" with one 2 MiB text, then "/after", each between ENDs.
        auto message = [](const std::string& address, std::size_t textBytes) {
            std::vector<std::uint8_t> out;
            auto pad = [&](const std::string& text) {
                out.insert(out.end(), text.begin(), text.end());
                out.push_back(0);
                while (out.size() % 4) out.push_back(0);
            };
            pad(address);
            pad(",s");
            pad(std::string(textBytes, 'q'));
            out.insert(out.begin(), 0xC0);
            out.push_back(0xC0);
            return out;
        };
        asio::write(peer, asio::buffer(message("/big", std::size_t(2) << 20)));
        asio::write(peer, asio::buffer(message("/after", 3)));
        ASSERT_TRUE(delegate->waitFor([&] {
            return !delegate->packets_.empty() && delegate->packets_.back().message()->address == "/after";
        }, 10000ms));
        const auto packets = delegate->packets();
        EXPECT_EQ(packets.size(), allowed ? 2u : 1u);
        if (allowed) {
            EXPECT_EQ(packets[0].message()->address, "/big");
            EXPECT_EQ(OSCArguments::asString(packets[0].message()->arguments.at(0))->size(), std::size_t(2) << 20);
        }
    }
}

// Two frames that hold no packet and a good one, in one read: told per frame,
// or once with the read's size for a client that asks; the good frame is
// read either way.
TEST(OSCTCPClientTest, UndecodableFramesOfOneReadAreToldEachOrOnce) {
    std::vector<std::uint8_t> chunk{0xC0, 'x', 'y', 'z', 0xC0, 0xC0, 0x00, 0x01, 0x02, 0x03, 0xC0};
    const auto good = OSCSLIPFramer().frame(encodeOSCPacket(intMessage("/after", 3)));
    chunk.insert(chunk.end(), good.begin(), good.end());
    const struct {
        const char* name;
        std::optional<OSCDecodeFailures> asked;
        std::vector<std::size_t> told;
    } cases[] = {
        {"by default each frame", std::nullopt, {chunk.size(), chunk.size()}},
        {"each frame", OSCDecodeFailures::eachFrame, {chunk.size(), chunk.size()}},
        {"once per read", OSCDecodeFailures::oncePerRead, {chunk.size()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        auto delegate = std::make_shared<RecordingTCPDelegate>();
        OSCTCPClient client("127.0.0.1", acceptor.local_endpoint().port(), OSCTransportFraming::slip, testQueue(),
                            delegate);
        if (c.asked) client.setDecodeFailures(*c.asked);
        client.connect();
        asio::ip::tcp::socket peer(io);
        acceptor.accept(peer);
        ASSERT_TRUE(delegate->waitFor([&] { return delegate->connects_ == 1; }));
        asio::write(peer, asio::buffer(chunk));
        ASSERT_TRUE(delegate->waitFor([&] { return delegate->packets_.size() == 1; }));
        EXPECT_EQ(delegate->flatMessages(), (std::vector<test::PeerMessage>{{"/after", 3}}));
        std::lock_guard lock(delegate->mutex_);
        EXPECT_EQ(delegate->failedReads_, c.told);
        EXPECT_EQ(delegate->decodeFailures_, int(c.told.size()));
    }
}

} // namespace
} // namespace kestrin
