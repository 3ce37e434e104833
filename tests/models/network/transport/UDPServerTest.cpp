#include "models/network/transport/UDPServer.h"

#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/Sockets.h"
#include "foundation/Log.h"


#include <gtest/gtest.h>

#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/FreedBacklog.h"
#include "foundation/AllocatorSettings.h"
#include "platform/ProcessMemory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// These tests run inside the test namespace: lo with multicast, and the veth
// pair en-kt0 = 192.0.2.1/24, en-kt1 = 192.0.2.2/24.

namespace kestrin {
namespace {

using namespace std::chrono_literals;

struct Datagram {
    std::string bytes;
    std::string senderAddress;
    std::uint16_t senderPort = 0;
    std::string queueLabel;
};

class RecordingDelegate : public UDPServerDelegate {
public:
    void didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override {
        const auto* label = SerialQueue::currentLabel();
        std::lock_guard lock(mutex);
        received.push_back({std::string(datagram.begin(), datagram.end()), sender.address().to_string(),
                            sender.port(), label ? *label : std::string()});
    }
    void didFinishBurst(UDPServer&) override {
        std::lock_guard lock(mutex);
        ends.push_back(received.size());
    }
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {
        std::lock_guard lock(mutex);
        ++closes;
    }

    std::vector<Datagram> datagrams() const {
        std::lock_guard lock(mutex);
        return received;
    }
    int closeCount() const {
        std::lock_guard lock(mutex);
        return closes;
    }
    // How many datagrams had arrived at each end of a burst.
    std::vector<std::size_t> burstEnds() const {
        std::lock_guard lock(mutex);
        return ends;
    }

private:
    mutable std::mutex mutex;
    std::vector<Datagram> received;
    std::vector<std::size_t> ends;
    int closes = 0;
};

// An independent sender: a plain socket bound to one of the namespace's addresses.
class Sender {
public:
    // Multicast leaves through the interface of the source address; the
    // kernel's loopback copy reaches the group members on that interface.
    explicit Sender(const char* fromAddress = "192.0.2.2") {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, fromAddress, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        in_addr interface = local.sin_addr;
        ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface);
    }
    ~Sender() { ::close(fd_); }

    void send(const std::string& toAddress, std::uint16_t port, const std::string& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, toAddress.c_str(), &to.sin_addr);
        ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::uint16_t port() const {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        return ntohs(local.sin_port);
    }

private:
    int fd_ = -1;
};

QString multicastMemberships(const char* device) {
    return QString::fromStdString(test::runProgram({"ip", "maddr", "show", "dev", device}, std::chrono::seconds(5)).output);
}

// Every case runs on a queue of the shared pool and on a queue of one thread,
// where the socket's completions skip the strand.
class UDPServerTest : public ::testing::TestWithParam<SerialQueue::Kind> {
protected:
    std::shared_ptr<SerialQueue> queue = SerialQueue::make("app.kestrinhq.Kestrin.UDPServerTestHandler", GetParam());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    std::unique_ptr<UDPServer> makeServer(std::optional<std::string> interfaceName, std::uint16_t port = 0) {
        return std::make_unique<UDPServer>(std::move(interfaceName), port, delegate, queue);
    }
    bool waitForDatagrams(std::size_t count) {
        return test::spinUntil([&] { return delegate->datagrams().size() >= count; }, 3000ms);
    }
    // A burst of 64 datagrams of 60000 bytes, held in the kernel until all
    // are sent, so that they fill every slot of the receive batch.
    static constexpr int heldBurstCount = 64;
    static constexpr std::size_t heldBurstBytes = 60000;
    void sendHeldBurst(std::uint16_t port) {
        std::promise<void> release;
        queue->async([gate = release.get_future().share()] { gate.wait(); });
        Sender sender;
        const std::string large(heldBurstBytes, 'l');
        for (int i = 0; i < heldBurstCount; ++i) sender.send("192.0.2.1", port, large);
        release.set_value();
        ASSERT_TRUE(waitForDatagrams(heldBurstCount)) << delegate->datagrams().size();
    }
    // The two queues' runs of a case may overlap, and the kernel's memberships
    // are the namespace's: each run joins groups of its own.
    std::string group(int n) const {
        return (GetParam() == SerialQueue::Kind::shared ? "239.1.2." : "239.1.3.") + std::to_string(n);
    }
};

TEST_P(UDPServerTest, DatagramsArriveInOrderOnTheDelegateQueueWithTheirSender) {
    auto server = makeServer("en-kt0");
    server->listen(false);
    ASSERT_TRUE(server->isListening());
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());

    Sender sender;
    constexpr int count = 300;
    // Paced in bursts, so that no datagram is lost to a full receive buffer.
    for (int i = 0; i < count; ++i) {
        sender.send("192.0.2.1", *port, "datagram " + std::to_string(i));
        if (i % 50 == 49) {
            ASSERT_TRUE(waitForDatagrams(static_cast<std::size_t>(i + 1))) << delegate->datagrams().size();
        }
    }
    sender.send("192.0.2.1", *port, ""); // an empty datagram is a datagram too
    ASSERT_TRUE(waitForDatagrams(count + 1));

    const auto datagrams = delegate->datagrams();
    ASSERT_EQ(datagrams.size(), static_cast<std::size_t>(count + 1));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(datagrams[i].bytes, "datagram " + std::to_string(i));
        EXPECT_EQ(datagrams[i].senderAddress, "192.0.2.2");
        EXPECT_EQ(datagrams[i].senderPort, sender.port());
        EXPECT_EQ(datagrams[i].queueLabel, queue->label());
    }
    EXPECT_TRUE(datagrams.back().bytes.empty());
}

// A burst that arrives while the queue is busy waits in the socket's buffer:
// the server asks for a large one (the kernel grants twice the ask, capped at
// net.core.rmem_max, in its own bookkeeping) and writes no line about it.
TEST_P(UDPServerTest, LargeReceiveBufferHoldsABurstWhileTheQueueIsBusy) {
    auto server = makeServer("en-kt0");
    ASSERT_TRUE(Log::flush());
    const auto before = test::appLines().size();
    server->listen(false);
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());
    ASSERT_TRUE(Log::flush());
    EXPECT_EQ(test::appLinesSince(before, "[Network]"), std::vector<std::string>{}) << "a listen writes no line";

    std::ifstream limitFile("/proc/sys/net/core/rmem_max");
    long limit = 0;
    limitFile >> limit;
    const long expected = 2 * std::min<long>(UDPServer::receiveBufferSize, limit);
    // Far more than the system default of about 200 KB would hold.
    const int count = static_cast<int>(std::min<long>(1000, expected / 8192));
    std::promise<void> release;
    queue->async([gate = release.get_future().share()] { gate.wait(); });
    Sender sender;
    const std::string payload(1000, 'p');
    for (int i = 0; i < count; ++i) sender.send("192.0.2.1", *port, payload);
    release.set_value();
    EXPECT_TRUE(waitForDatagrams(static_cast<std::size_t>(count))) << delegate->datagrams().size() << " of " << count;
}

// A held burst of large datagrams fills every slot of the receive batch;
// once the socket has been quiet for the give-back delay its pages go back
// to the system, and the next datagram still arrives whole.
TEST_P(UDPServerTest, PagesABurstFilledAreGivenBackAfterItAndDatagramsStillArrive) {
    auto server = makeServer("en-kt0");
    server->setReceiveBufferGiveBackDelay(20ms);
    server->listen(false);
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());
    const std::size_t quietBytes = server->receiveBufferResidentBytes();

    ASSERT_NO_FATAL_FAILURE(sendHeldBurst(*port));
    EXPECT_EQ(delegate->datagrams().back().bytes.size(), heldBurstBytes);

    EXPECT_TRUE(test::spinUntil([&] { return server->receiveBufferResidentBytes() <= quietBytes + 8192; }, 3000ms))
        << server->receiveBufferResidentBytes() << " bytes resident, " << quietBytes << " before the burst";
    Sender sender;
    sender.send("192.0.2.1", *port, "after");
    ASSERT_TRUE(waitForDatagrams(heldBurstCount + 1));
    EXPECT_EQ(delegate->datagrams().back().bytes, "after");
}

// What a flood's work freed on other threads, below blocks still in use,
// goes back to the system once the socket's flood is over: the heaps'
// own trim reaches only their free tops.
TEST_P(UDPServerTest, WhatAFloodFreedGoesBackToTheSystemAfterIt) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds bring their own allocator";
    settleAllocator();
    auto server = makeServer("en-kt0");
    server->setReceiveBufferGiveBackDelay(20ms);
    server->listen(false);
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());
    const auto resident = [] { return ProcessMemory::residentBytes().value(); };
    const std::int64_t before = resident();
    const test::FreedBacklog backlog(48 << 20);
    ASSERT_GE(resident(), before + (40 << 20));

    ASSERT_NO_FATAL_FAILURE(sendHeldBurst(*port));
    // The datagrams the delegate keeps stay, about 4 MB.
    EXPECT_TRUE(test::spinUntil([&] { return resident() <= before + (12 << 20); }, 6000ms))
        << (resident() - before) << " bytes more resident than before the flood";
}

// What the kernel holds when the queue comes back is taken in one wake-up,
// in batches of several datagrams per receive call: each arrives whole
// (up to the largest UDP payload) with its own sender, in order, across
// batch boundaries. A wake-up takes at most 256, and the rest follows at
// once without further traffic.
TEST_P(UDPServerTest, AHeldBurstArrivesWholeInOrderWithEachSenderAndEndsOnce) {
    std::ifstream limitFile("/proc/sys/net/core/rmem_max");
    long limit = 0;
    limitFile >> limit;
    const long budget = 2 * std::min<long>(UDPServer::receiveBufferSize, limit);
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        std::vector<std::size_t> burstEnds;
    };
    std::vector<std::size_t> mixed;
    for (int i = 0; i < 40; ++i) mixed.push_back(std::vector<std::size_t>{0, 1, 3, 1472, 1473}[i % 5]);
    mixed[20] = 9000;
    mixed[35] = 65507;
    // Small ones, as many as the buffer surely holds, past the cap.
    const auto many = static_cast<std::size_t>(std::min<long>(600, budget / 1500));
    ASSERT_GT(many, 256u) << "receive buffer too small for this test: " << budget;
    std::vector<std::size_t> manyEnds;
    for (std::size_t end = 256; end < many; end += 256) manyEnds.push_back(end);
    manyEnds.push_back(many);
    const std::vector<Case> cases{
        {"mixed sizes over two batches", mixed, {mixed.size()}},
        {"more than one wake-up takes", std::vector<std::size_t>(many, 12), manyEnds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        auto server = makeServer("en-kt0");
        server->listen(false);
        const auto port = *server->boundPort();
        Sender first("192.0.2.2"), second("192.0.2.1");
        auto bytes = [](std::size_t i, std::size_t size) {
            std::string b(size, static_cast<char>('a' + i % 26));
            const auto tag = std::to_string(i) + ":";
            b.replace(0, std::min(size, tag.size()), tag, 0, std::min(size, tag.size()));
            return b;
        };

        std::promise<void> release;
        queue->async([gate = release.get_future().share()] { gate.wait(); });
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            (i % 2 ? second : first).send("192.0.2.1", port, bytes(i, c.sizes[i]));
        }
        release.set_value();
        ASSERT_TRUE(waitForDatagrams(c.sizes.size())) << delegate->datagrams().size() << " of " << c.sizes.size();
        queue->sync([] {});

        const auto datagrams = delegate->datagrams();
        ASSERT_EQ(datagrams.size(), c.sizes.size());
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const auto& from = i % 2 ? second : first;
            ASSERT_EQ(datagrams[i].bytes.size(), c.sizes[i]) << "datagram " << i;
            ASSERT_EQ(datagrams[i].bytes, bytes(i, c.sizes[i])) << "datagram " << i;
            ASSERT_EQ(datagrams[i].senderAddress, i % 2 ? "192.0.2.1" : "192.0.2.2") << "datagram " << i;
            ASSERT_EQ(datagrams[i].senderPort, from.port()) << "datagram " << i;
        }
        EXPECT_EQ(delegate->burstEnds(), c.burstEnds);
    }
}

// A delegate that closes or restarts its server in the middle of a burst
// gets nothing more from the old socket, though the kernel had handed over
// more of it in the same receive call; a close is reported once, a restart
// is not a close, and the restarted socket receives.
TEST_P(UDPServerTest, CloseOrRestartInTheMiddleOfABurstEndsTheOldSocketsDatagrams) {
    class StoppingDelegate : public RecordingDelegate {
    public:
        std::function<void(UDPServer&)> atThird;
        void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                        const asio::ip::udp::endpoint& sender) override {
            RecordingDelegate::didReceive(server, datagram, sender);
            if (++count == 3) atThird(server);
        }

    private:
        int count = 0;
    };
    struct Case {
        const char* name;
        bool restart;
    };
    for (const auto& c : {Case{"close", false}, Case{"restart", true}}) {
        SCOPED_TRACE(c.name);
        auto stopping = std::make_shared<StoppingDelegate>();
        delegate = stopping;
        auto server = makeServer("en-kt0");
        server->enablePortReuse();
        server->listen(false);
        const auto port = *server->boundPort();
        stopping->atThird = [&](UDPServer& s) {
            if (!c.restart) {
                s.close();
                return;
            }
            s.setPort(port);
            s.listen(false);
        };

        Sender sender;
        std::promise<void> release;
        queue->async([gate = release.get_future().share()] { gate.wait(); });
        for (int i = 0; i < 10; ++i) sender.send("192.0.2.1", port, "old " + std::to_string(i));
        release.set_value();
        ASSERT_TRUE(waitForDatagrams(3));
        test::spinFor(100ms);
        queue->sync([] {});
        EXPECT_EQ(delegate->datagrams().size(), 3u) << "the rest of the batch reached the delegate";
        EXPECT_EQ(delegate->closeCount(), c.restart ? 0 : 1);
        EXPECT_EQ(server->isListening(), c.restart);
        if (c.restart) {
            sender.send("192.0.2.1", port, "new");
            ASSERT_TRUE(waitForDatagrams(4));
            EXPECT_EQ(delegate->datagrams().back().bytes, "new");
        }
    }
}

// With a burst spacing, a datagram on an idle socket still comes at once;
// what arrives within the spacing after a burst comes as the next burst,
// whole and in order. A close within the spacing is reported all the same,
// and the server listens again at once.
TEST_P(UDPServerTest, SpacedBurstsGatherWhatArrivesMeanwhileAndACloseBetweenThemIsReported) {
    auto server = makeServer("en-kt0");
    server->setBurstSpacing(500ms);
    server->listen(false);
    const auto port = *server->boundPort();
    Sender sender;

    sender.send("192.0.2.1", port, "first");
    ASSERT_TRUE(waitForDatagrams(1));
    for (int i = 0; i < 5; ++i) sender.send("192.0.2.1", port, "next " + std::to_string(i));
    ASSERT_TRUE(waitForDatagrams(6)) << delegate->datagrams().size();
    queue->sync([] {});
    const auto datagrams = delegate->datagrams();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(datagrams[std::size_t(i) + 1].bytes, "next " + std::to_string(i));
    EXPECT_EQ(delegate->burstEnds(), (std::vector<std::size_t>{1, 6}));

    // No wait is armed between spaced bursts: the close must bring the report itself.
    server->setBurstSpacing(std::chrono::hours(1));
    sender.send("192.0.2.1", port, "before close");
    ASSERT_TRUE(waitForDatagrams(7));
    queue->sync([] {});
    server->close();
    EXPECT_TRUE(test::spinUntil([&] { return delegate->closeCount() == 1; }, 3000ms)) << "no close report";
    server->listen(false);
    ASSERT_TRUE(server->isListening());
    sender.send("192.0.2.1", *server->boundPort(), "after close");
    ASSERT_TRUE(waitForDatagrams(8));
    EXPECT_EQ(delegate->datagrams().back().bytes, "after close");
    EXPECT_EQ(delegate->closeCount(), 1);
}

TEST_P(UDPServerTest, ReceivesFromLibloOscsend) {
    auto server = makeServer("en-kt0");
    server->listen(false);
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());
    const int exit = test::runProgram({"oscsend", "192.0.2.1", std::to_string(*port), "/cue/go", "i", "42"}).exitCode;
    ASSERT_EQ(exit, 0) << "oscsend (liblo-tools) must be installed";
    ASSERT_TRUE(waitForDatagrams(1));
    const auto bytes = delegate->datagrams().front().bytes;
    EXPECT_EQ(bytes.substr(0, 8), std::string("/cue/go\0", 8));
    EXPECT_EQ(bytes.size(), 16u); // address, ",i" tag padded to 4, one int32
}

TEST_P(UDPServerTest, BindsOnlyTheNamedInterfaceUnlessAnyIsAsked) {
    auto server = makeServer("en-kt0");
    server->listen(false);
    const auto port = *server->boundPort();
    Sender fromLoopback("127.0.0.1");
    fromLoopback.send("127.0.0.1", port, "not for en-kt0");
    Sender sender;
    sender.send("192.0.2.1", port, "for en-kt0");
    ASSERT_TRUE(waitForDatagrams(1));
    test::spinFor(100ms);
    ASSERT_EQ(delegate->datagrams().size(), 1u);
    EXPECT_EQ(delegate->datagrams().front().bytes, "for en-kt0");

    auto everywhere = makeServer("en-kt0", port);
    everywhere->enablePortReuse();
    server->enablePortReuse();
    server->listen(false);
    everywhere->listen(true);
    fromLoopback.send("127.0.0.1", port, "for all interfaces");
    ASSERT_TRUE(waitForDatagrams(2));
    EXPECT_EQ(delegate->datagrams().back().bytes, "for all interfaces");
}

TEST_P(UDPServerTest, VanishedInterfaceIsAnErrorNeverABindOnAllInterfaces) {
    auto server = makeServer("gone0");
    try {
        server->listen(false);
        FAIL() << "bound although the interface does not exist";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENODEV);
    }
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(server->boundPort().has_value());

    // Bound on every interface, a join still uses the named one.
    server->listen(true);
    ASSERT_TRUE(server->isListening());
    try {
        server->joinMulticastGroup(group(3));
        FAIL() << "joined on the system's choice instead of the named interface";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENODEV);
    }
    EXPECT_TRUE(server->joinedMulticastGroups().empty());
}

TEST_P(UDPServerTest, MulticastJoinShowsInTheKernelAndLeaveErrorsFollowTheGroupSet) {
    auto server = makeServer("en-kt0");
    const std::string group = this->group(3);
    auto expectError = [&](auto&& operation, UDPServerError expected) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const UDPServerException& error) {
            EXPECT_EQ(error.error(), expected);
        }
    };

    expectError([&] { server->joinMulticastGroup(group); }, UDPServerError::isNotBound);
    expectError([&] { server->leaveMulticastGroup(group); }, UDPServerError::isNotBound);

    server->listen(true);
    expectError([&] { server->leaveMulticastGroup(group); }, UDPServerError::multicastGroupNotJoined);
    EXPECT_THROW(server->joinMulticastGroup("192.0.2.77"), std::system_error); // not a group

    server->joinMulticastGroup(group);
    server->joinMulticastGroup(group);
    EXPECT_EQ(server->joinedMulticastGroups(), std::set<std::string>{group});
    EXPECT_TRUE(multicastMemberships("en-kt0").contains(QString::fromStdString(group)));
    EXPECT_FALSE(multicastMemberships("en-kt1").contains(QString::fromStdString(group)));

    Sender sender("192.0.2.1");
    sender.send(group, *server->boundPort(), "cue 7");
    ASSERT_TRUE(waitForDatagrams(1));
    EXPECT_EQ(delegate->datagrams().front().bytes, "cue 7");

    server->leaveMulticastGroup(group);
    EXPECT_TRUE(server->joinedMulticastGroups().empty());
    EXPECT_FALSE(multicastMemberships("en-kt0").contains(QString::fromStdString(group)));
    expectError([&] { server->leaveMulticastGroup(group); }, UDPServerError::multicastGroupNotJoined);

    // close leaves what is joined: the getters tell at once, the kernel once
    // the queue has run the close.
    server->joinMulticastGroup(group);
    server->close();
    EXPECT_TRUE(server->joinedMulticastGroups().empty());
    EXPECT_FALSE(server->isListening());
    queue->sync([] {});
    EXPECT_FALSE(multicastMemberships("en-kt0").contains(QString::fromStdString(group)));
}

TEST_P(UDPServerTest, SharedPortGetsOnlyTheGroupsEachSocketJoined) {
    auto joined = makeServer("en-kt0");
    joined->enablePortReuse();
    joined->listen(true);
    const auto port = *joined->boundPort();
    joined->joinMulticastGroup(group(4));

    auto other = std::make_shared<RecordingDelegate>();
    UDPServer bystander(std::string("en-kt0"), port, other, queue);
    bystander.enablePortReuse();
    bystander.listen(true);
    ASSERT_TRUE(bystander.isListening());

    Sender sender("192.0.2.1");
    sender.send(group(4), port, "group");
    ASSERT_TRUE(waitForDatagrams(1));
    test::spinFor(100ms);
    EXPECT_TRUE(other->datagrams().empty()) << "a socket on the any-address got a group it never joined";

    UDPServer exclusive(std::string("en-kt0"), port, other, queue);
    EXPECT_THROW(exclusive.listen(true), std::system_error) << "without port reuse the port is not shared";
}

TEST_P(UDPServerTest, RestartOnTheDelegateQueueIsBoundAgain) {
    auto server = makeServer("en-kt0");
    server->enablePortReuse();
    server->listen(false);
    const auto port = *server->boundPort();

    // What a handler's restart does, on its own queue, with the old socket's
    // close report still queued behind it.
    queue->sync([&] {
        server->setInterface(std::string("en-kt0"));
        server->setPort(port);
        server->enablePortReuse();
        server->listen(false);
    });
    EXPECT_TRUE(server->isListening());
    ASSERT_EQ(server->boundPort(), port);

    test::spinFor(100ms); // the replaced socket's report has run by now
    EXPECT_TRUE(server->isListening()) << "a stale close report undid the restart";
    EXPECT_EQ(delegate->closeCount(), 0) << "the replaced socket's close reached the delegate";

    Sender sender;
    sender.send("192.0.2.1", port, "after restart");
    ASSERT_TRUE(waitForDatagrams(1));
    EXPECT_EQ(delegate->datagrams().front().bytes, "after restart");

    // A close without a new listen is reported once.
    server->close();
    EXPECT_FALSE(server->isListening());
    ASSERT_TRUE(test::spinUntil([&] { return delegate->closeCount() == 1; }, 2000ms));
    test::spinFor(50ms);
    EXPECT_EQ(delegate->closeCount(), 1);
    server->close(); // not listening: nothing
    test::spinFor(50ms);
    EXPECT_EQ(delegate->closeCount(), 1);
}

TEST_P(UDPServerTest, ListenWhileListeningKeepsTheSocketAndGoneDelegateDropsDatagrams) {
    auto server = makeServer("en-kt0");
    server->listen(false);
    const auto port = server->boundPort();
    server->listen(false);
    EXPECT_EQ(server->boundPort(), port);

    delegate.reset();
    Sender sender;
    sender.send("192.0.2.1", *port, "nobody listens");
    test::spinFor(100ms);
    EXPECT_TRUE(server->isListening());
}

TEST_P(UDPServerTest, GettersAndCloseNeverWaitForABusyQueue) {
    auto server = makeServer("en-kt0");
    server->enablePortReuse();
    server->listen(false);
    const auto port = server->boundPort();
    ASSERT_TRUE(port.has_value());

    std::promise<void> release;
    queue->async([done = release.get_future().share()] { done.wait(); });
    auto asked = std::async(std::launch::async, [&] {
        const bool listening = server->isListening();
        const auto bound = server->boundPort();
        const auto groups = server->joinedMulticastGroups();
        const bool reuse = server->reusePort();
        const auto interface = server->interface();
        server->close();
        return listening && bound == port && groups.empty() && reuse && interface == "en-kt0" &&
               !server->isListening() && !server->boundPort();
    });
    const bool answered = asked.wait_for(1s) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(answered) << "a getter or close waited for the queue";
    EXPECT_TRUE(asked.get());

    // The posted close runs before a listen asked after it: bound again, and
    // the closed socket's report, whenever it runs, does not undo that.
    server->setPort(*port);
    server->listen(false);
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(server->boundPort(), port);
    test::spinFor(100ms);
    EXPECT_TRUE(server->isListening());
    EXPECT_LE(delegate->closeCount(), 1);
    Sender sender;
    sender.send("192.0.2.1", *port, "after close");
    ASSERT_TRUE(waitForDatagrams(1));
    EXPECT_EQ(delegate->datagrams().front().bytes, "after close");
}

TEST_P(UDPServerTest, OperationsFromManyThreadsRunOnTheServersQueue) {
    auto server = makeServer("en-kt0");
    server->enablePortReuse();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                try {
                    server->listen(true);
                    server->joinMulticastGroup(group(5));
                } catch (const UDPServerException&) {
                    // another thread closed in between
                }
                server->close();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(server->joinedMulticastGroups().empty());
    queue->sync([] {}); // the last closes were posted
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(server->boundPort().has_value());
    EXPECT_FALSE(multicastMemberships("en-kt0").contains(QString::fromStdString(group(5))));
}

// A port already taken fails the bind with the socket's own error, whether
// a server of ours or another program holds it.
TEST_P(UDPServerTest, APortInUseFailsWithTheSocketsOwnError) {
    const auto port = test::freeUdpPort();
    const auto refusal = [&]() -> std::string {
        auto second = makeServer(std::nullopt, port);
        try {
            second->listen(true);
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EADDRINUSE);
            EXPECT_FALSE(second->isListening());
            return error.what();
        } catch (const std::exception& error) {
            return std::string("not a socket error: ") + error.what();
        }
        return "bound";
    };
    {
        auto first = makeServer(std::nullopt, port);
        first->listen(true);
        EXPECT_EQ(refusal(), "Address already in use");
    }
    queue->sync([] {}); // the socket closes on the queue
    {
        // A plain socket, as another program's.
        const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        EXPECT_EQ(refusal(), "Address already in use");
        ::close(other);
    }
    // Released with its server, the port binds again.
    EXPECT_EQ(refusal(), "bound");
}

INSTANTIATE_TEST_SUITE_P(Queues, UDPServerTest,
                         ::testing::Values(SerialQueue::Kind::shared, SerialQueue::Kind::ownThread),
                         [](const auto& info) {
                             return info.param == SerialQueue::Kind::shared ? "SharedPool" : "OneThread";
                         });

} // namespace
} // namespace kestrin
