#include "families/eos/model/EosDiscoveryServiceLive.h"

#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCPacket.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <lo/lo.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::freeUdpPort;

// Inside the test namespace: en-kt0 192.0.2.1 and en-kt1 192.0.2.2, two ends of one veth pair.
const auto v0Address = asio::ip::make_address_v4("192.0.2.1");
const auto v1Address = asio::ip::make_address_v4("192.0.2.2");

// A console as the discovery sees it, written on liblo (an OSC implementation
// independent of ours) over plain sockets: it listens for requests on any
// address, optionally only what arrives through one interface, and answers
// each from 192.0.2.2 to the sender's host at the port the request names.
class ConsolePeer {
public:
    struct Request {
        std::string host;
        std::int32_t replyPort = 0;
        std::string name;
    };

    explicit ConsolePeer(const char* onlyFrom = nullptr)
        : receiver_(io_, asio::ip::udp::v4()), sender_(io_, asio::ip::udp::endpoint(v1Address, 0)) {
        const int fd = receiver_.native_handle();
        if (onlyFrom) ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, onlyFrom, socklen_t(std::strlen(onlyFrom)));
        timeval wait{0, 50'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        receiver_.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
        port_ = receiver_.local_endpoint().port();
        thread_ = std::thread([this] { run(); });
    }
    ~ConsolePeer() {
        running_ = false;
        thread_.join();
    }

    std::uint16_t port() const { return port_; }
    void setAnswering(bool answering) { answering_ = answering; }
    void setName(std::string name) {
        std::lock_guard lock(mutex_);
        name_ = std::move(name);
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A reply in liblo's bytes: (7, name, 1, version), or only (7, name).
    static std::vector<std::uint8_t> reply(const std::string& name, const char* version) {
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 7);
        lo_message_add_string(message, name.c_str());
        if (version) {
            lo_message_add_int32(message, 1);
            lo_message_add_string(message, version);
        }
        return serialise("/etc/discovery/reply", message);
    }
    static std::vector<std::uint8_t> serialise(const char* path, lo_message message) {
        std::size_t size = 0;
        void* data = lo_message_serialise(message, path, nullptr, &size);
        std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        std::free(data);
        lo_message_free(message);
        return bytes;
    }
    // From 192.0.2.2, as the console's answers come.
    void sendFromConsole(const std::vector<std::uint8_t>& bytes, std::uint16_t port, asio::ip::address_v4 to = v0Address) {
        std::lock_guard lock(sendMutex_);
        sender_.send_to(asio::buffer(bytes), asio::ip::udp::endpoint(to, port));
    }

private:
    void run() {
        std::vector<std::uint8_t> buffer(65536);
        while (running_) {
            // Not asio's receive: it waits on past the socket's timeout.
            sockaddr_in source{};
            socklen_t sourceLength = sizeof source;
            const auto got = ::recvfrom(receiver_.native_handle(), buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&source), &sourceLength);
            if (got <= 0) continue;
            const auto size = static_cast<std::size_t>(got);
            const asio::ip::udp::endpoint from(asio::ip::address_v4(ntohl(source.sin_addr.s_addr)), ntohs(source.sin_port));
            int result = 0;
            lo_message message = lo_message_deserialise(buffer.data(), size, &result);
            if (!message) continue;
            const char* path = lo_get_path(buffer.data(), static_cast<ssize_t>(size));
            const std::string types = lo_message_get_types(message);
            lo_arg** arguments = lo_message_get_argv(message);
            if (path && std::string(path) == "/etc/discovery/request" && types == "is") {
                // liblo's arguments sit at 4-byte offsets: read them without a typed access.
                std::int32_t replyPort = 0;
                std::memcpy(&replyPort, arguments[0], sizeof replyPort);
                Request request{from.address().to_string(), replyPort, reinterpret_cast<const char*>(arguments[1])};
                std::string name;
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                    name = name_;
                }
                if (answering_) {
                    sendFromConsole(reply(name, "3.2.1"), static_cast<std::uint16_t>(request.replyPort),
                                    from.address().to_v4());
                }
            }
            lo_message_free(message);
        }
    }

    asio::io_context io_;
    asio::ip::udp::socket receiver_;
    std::mutex sendMutex_;
    asio::ip::udp::socket sender_;
    std::uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<bool> answering_{true};
    mutable std::mutex mutex_;
    std::string name_ = "Console A";
    std::vector<Request> requests_;
    std::thread thread_;
};

NetworkInterface hostInterface(const char* name, const char* address) {
    NetworkInterface value;
    value.name = name;
    value.displayName = name;
    value.family = NetworkInterface::Family::ipv4;
    value.address = address;
    value.netmask = "255.255.255.0";
    value.broadcastAddress = "192.0.2.255";
    return value;
}

// A service on short heartbeats and a clock the test moves, fed by a network
// model that offers the given interfaces and recounts its devices.
class EosDiscoveryServiceTest : public ::testing::Test {
protected:
    void makeService(std::uint16_t requestPort, std::vector<NetworkInterface> interfaces) {
        replyPort = freeUdpPort();
        EosDiscoveryServiceLive::Settings settings;
        settings.requestPort = requestPort;
        settings.replyPort = replyPort;
        settings.heartbeat = 30ms;
        settings.now = [this] { return clock; };
        service = EosDiscoveryServiceLive::make(settings);
        service->setConditions({[this] { return recording; }, [this] { return activeDisplay; }});
        model.provide(service);
        model.setInterfaces(std::move(interfaces));
        service->setNetworkModel(&model);
    }
    void TearDown() override {
        if (service) service->stop();
    }
    // Until n more heartbeats have run.
    bool waitForHeartbeats(int n) {
        int seen = 0;
        const auto connection = QObject::connect(service.get(), &EosDiscoveryServiceLive::sequenceChanged, [&] { ++seen; });
        const bool ran = test::spinUntil([&] { return seen >= n; });
        QObject::disconnect(connection);
        return ran;
    }

    QDateTime clock = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    bool recording = false;
    bool activeDisplay = true;
    std::uint16_t replyPort = 0;
    NetworkModel model;
    std::shared_ptr<EosDiscoveryServiceLive> service;
};

TEST_F(EosDiscoveryServiceTest, AnsweringConsoleIsListedRefreshedAndExpires) {
    ConsolePeer peer("en-kt0");
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1")});
    int membershipChanges = 0;
    QObject::connect(service.get(), &EosDiscoveryServiceLive::discoveredConsolesChanged, [&] { ++membershipChanges; });
    service->start();

    ASSERT_TRUE(test::spinUntil([&] { return service->discoveredConsoles().size() == 1; }));
    const auto console = service->discoveredConsoles()[0];
    EXPECT_EQ(console.interface, QStringLiteral("en-kt0"));
    EXPECT_EQ(console.host, QStringLiteral("192.0.2.2"));
    EXPECT_EQ(console.name, QStringLiteral("Console A"));
    EXPECT_EQ(console.version, QStringLiteral("3.2.1"));
    EXPECT_EQ(console.lastOnline, clock);
    EXPECT_TRUE(test::spinUntil([&] { return model.discoveredDevicesCount() == 1; }));
    // The request went to the broadcast address out of en-kt0, with the port replies are awaited on.
    const auto requests = peer.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].host, "192.0.2.1");
    EXPECT_EQ(requests[0].replyPort, replyPort);
    EXPECT_EQ(requests[0].name, "Kestrin OSC Discovery");

    // Later replies refresh the entry in place, and say which one changed.
    QUuid changed;
    QObject::connect(service.get(), &EosDiscoveryServiceLive::consoleChanged, [&](const QUuid& id) { changed = id; });
    peer.setName("Console B");
    clock = clock.addSecs(3);
    ASSERT_TRUE(test::spinUntil([&] { return service->discoveredConsoles()[0].name == QStringLiteral("Console B"); }));
    EXPECT_EQ(service->discoveredConsoles().size(), 1u);
    EXPECT_EQ(service->discoveredConsoles()[0].id, console.id);
    EXPECT_EQ(changed, console.id);
    EXPECT_EQ(membershipChanges, 1);

    // Silent from now: listed until 11 s after the last reply, gone at the first heartbeat after.
    peer.setAnswering(false);
    test::spinFor(200ms);
    const QDateTime last = service->discoveredConsoles()[0].lastOnline;
    clock = last.addMSecs(10'999);
    ASSERT_TRUE(waitForHeartbeats(3));
    EXPECT_EQ(service->discoveredConsoles().size(), 1u);
    clock = last.addSecs(11);
    ASSERT_TRUE(test::spinUntil([&] { return service->discoveredConsoles().empty(); }));
    EXPECT_TRUE(test::spinUntil([&] { return model.discoveredDevicesCount() == 0; }));
}

TEST_F(EosDiscoveryServiceTest, TheSameConsoleOnTwoInterfacesIsListedOncePerInterface) {
    ConsolePeer peer;
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1"), hostInterface("en-kt1", "192.0.2.2")});
    service->start();
    ASSERT_TRUE(test::spinUntil([&] { return service->discoveredConsoles().size() == 2; }));
    test::spinFor(200ms);
    ASSERT_EQ(service->discoveredConsoles().size(), 2u);
    std::set<QString> interfaces;
    for (const auto& console : service->discoveredConsoles()) {
        interfaces.insert(console.interface);
        EXPECT_EQ(console.host, QStringLiteral("192.0.2.2"));
    }
    EXPECT_EQ(interfaces, (std::set<QString>{QStringLiteral("en-kt0"), QStringLiteral("en-kt1")}));

    // An interface the network model no longer offers loses its pair, and its server stops.
    const auto v1Server = service->discoveryInterfaces()[1].server;
    model.setInterfaces({hostInterface("en-kt0", "192.0.2.1")});
    ASSERT_TRUE(waitForHeartbeats(2));
    ASSERT_EQ(service->discoveryInterfaces().size(), 1u);
    EXPECT_EQ(service->discoveryInterfaces()[0].server->interface(), std::optional<std::string>("en-kt0"));
    EXPECT_FALSE(v1Server->isListening());
}

TEST_F(EosDiscoveryServiceTest, MalformedAndOversizedRepliesAreDropped) {
    ConsolePeer peer("en-kt0");
    peer.setAnswering(false);
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1")});
    service->start();
    ASSERT_TRUE(test::spinUntil([&] {
        const auto& pairs = service->discoveryInterfaces();
        return !pairs.empty() && pairs[0].server->isListening();
    }));

    // Each from 192.0.2.1, which must never be listed.
    std::vector<std::vector<std::uint8_t>> refused;
    auto good = ConsolePeer::reply("Bad", "3.2.1");
    refused.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 13)); // cut short
    {
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 7);
        lo_message_add_int32(message, 8);
        refused.push_back(ConsolePeer::serialise("/etc/discovery/reply", message)); // no name
    }
    {
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 7);
        lo_message_add_string(message, "Bad");
        refused.push_back(ConsolePeer::serialise("/etc/discovery/request", message)); // another address
    }
    {
        // Well formed, but far larger than any console's answer.
        std::vector<std::uint8_t> padding(EosDiscovery::maxReplySize, 0x41);
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 7);
        lo_message_add_string(message, "Bad");
        lo_blob blob = lo_blob_new(static_cast<std::int32_t>(padding.size()), padding.data());
        lo_message_add_blob(message, blob);
        refused.push_back(ConsolePeer::serialise("/etc/discovery/reply", message));
        lo_blob_free(blob);
    }
    for (const auto& bytes : refused) test::sendDatagram(replyPort, bytes, v0Address);

    // A good reply after them, from the console's address, is the only entry.
    peer.sendFromConsole(ConsolePeer::reply("Console A", nullptr), replyPort);
    ASSERT_TRUE(test::spinUntil([&] { return !service->discoveredConsoles().empty(); }));
    test::spinFor(100ms);
    ASSERT_EQ(service->discoveredConsoles().size(), 1u);
    EXPECT_EQ(service->discoveredConsoles()[0].host, QStringLiteral("192.0.2.2"));
    EXPECT_EQ(service->discoveredConsoles()[0].name, QStringLiteral("Console A"));
    EXPECT_TRUE(service->discoveredConsoles()[0].version.isEmpty());
}

TEST_F(EosDiscoveryServiceTest, FloodOfHostsIsBounded) {
    ConsolePeer peer("en-kt0");
    peer.setAnswering(false);
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1"), hostInterface("lo", "127.0.0.1")});
    service->start();
    ASSERT_TRUE(test::spinUntil([&] {
        const auto& pairs = service->discoveryInterfaces();
        return pairs.size() == 2 && pairs[1].server->isListening();
    }));
    // Every 127.x address is this host's: each source counts as another console.
    asio::io_context io;
    for (unsigned host = 1; host <= EosDiscovery::maxConsoles + 20; ++host) {
        asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::address_v4(0x7f000000u + (host << 8) + 1), 0));
        socket.send_to(asio::buffer(ConsolePeer::reply("Console", "3.0")),
                       asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), replyPort));
    }
    ASSERT_TRUE(test::spinUntil([&] { return service->discoveredConsoles().size() == EosDiscovery::maxConsoles; }));
    test::spinFor(200ms);
    EXPECT_EQ(service->discoveredConsoles().size(), EosDiscovery::maxConsoles);
}

TEST_F(EosDiscoveryServiceTest, NoRequestWhileRecordingAndOneInTwelveWithoutADisplay) {
    ConsolePeer peer("en-kt0");
    peer.setAnswering(false);
    recording = true;
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1")});
    service->start();
    ASSERT_TRUE(waitForHeartbeats(14)); // a full round of the sequence, 0 included
    test::spinFor(100ms);
    EXPECT_TRUE(peer.requests().empty());

    // Without a display in front: only the heartbeats at sequence 0 ask.
    recording = false;
    activeDisplay = false;
    int asking = 0;
    int beats = 0;
    QObject::connect(service.get(), &EosDiscoveryServiceLive::sequenceChanged, [&] {
        ++beats;
        if (service->sequence() == 1) ++asking; // that beat ran at 0
    });
    ASSERT_TRUE(test::spinUntil([&] { return asking == 2; }));
    service->stop();
    test::spinFor(150ms);
    EXPECT_GE(beats, 13);
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST_F(EosDiscoveryServiceTest, NothingIsSentWithoutTheApplicationsConditions) {
    ConsolePeer peer("en-kt0");
    makeService(peer.port(), {hostInterface("en-kt0", "192.0.2.1")});
    service->setConditions({});
    service->start();
    ASSERT_TRUE(waitForHeartbeats(3));
    test::spinFor(100ms);
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_FALSE(service->shouldDiscover());
}

} // namespace
} // namespace kestrin
