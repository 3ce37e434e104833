// The receivers of one queue, interface and port share their sockets: each
// universe still gets only its own levels and refusals, a stopped or
// released receiver leaves its group and no other, an interface change
// moves that receiver alone, and more universes than one socket may join
// spread over several sockets.
#include "models/network/sacn/SACNReceiver.h"
#include "models/network/sacn/SACNSocketPool.h"

#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/Sockets.h"
#include "support/peers/SACNPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sacn_shared_socket_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

class RecordingDelegate : public SACNReceiverDelegate {
public:
    void receiverMergedData(SACNReceiver& receiver, std::uint16_t universe, const sacn::Levels& levels) override {
        std::lock_guard lock(mutex_);
        seen_[&receiver].push_back({universe, levels[0]});
    }
    void receiverSocketClosed(SACNReceiver& receiver, const std::optional<std::string>&,
                              const std::optional<std::error_code>& error) override {
        std::lock_guard lock(mutex_);
        closes_[&receiver].push_back(error);
    }
    // (universe told, first slot) of each delivery to the receiver.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> seen(const SACNReceiver& receiver) const {
        std::lock_guard lock(mutex_);
        const auto found = seen_.find(&receiver);
        return found == seen_.end() ? decltype(seen(receiver)){} : found->second;
    }
    bool saw(const SACNReceiver& receiver, std::uint8_t first) const {
        for (const auto& [universe, level] : seen(receiver))
            if (level == first) return true;
        return false;
    }
    std::vector<std::optional<std::error_code>> closes(const SACNReceiver& receiver) const {
        std::lock_guard lock(mutex_);
        const auto found = closes_.find(&receiver);
        return found == closes_.end() ? decltype(closes(receiver)){} : found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<const SACNReceiver*, std::vector<std::pair<std::uint16_t, std::uint8_t>>> seen_;
    std::map<const SACNReceiver*, std::vector<std::optional<std::error_code>>> closes_;
};

class SACNSharedSocketTest : public ::testing::Test {
protected:
    std::shared_ptr<SACNReceiver> receiver(std::uint16_t universe, const std::string& interface = "en-kt0") {
        auto made = SACNReceiver::make({interface}, universe, queue, port);
        made->setDelegate(delegate);
        made->start();
        return made;
    }
    // Out of en-kt0, and looped back to the host's own sockets there.
    void send(std::uint16_t universe, std::uint8_t first, test::MulticastSender& from) {
        test::sacnpeer::Packet p;
        p.cid.fill(0x51);
        p.universe = universe;
        p.sequence = sequence[universe]++;
        p.slots = {first, 1, 2};
        from.send(test::sacnpeer::group(universe), port, test::sacnpeer::encode(p));
    }
    void send(std::uint16_t universe, std::uint8_t first) { send(universe, first, kt0); }
    std::shared_ptr<SACNSocketPool> poolOf(const SACNReceiver& r) {
        std::shared_ptr<SACNSocketPool> pool;
        queue->sync([&] { pool = r.pool(); });
        return pool;
    }
    std::vector<std::set<std::string>> groups(const std::shared_ptr<SACNSocketPool>& pool) {
        std::vector<std::set<std::string>> out;
        queue->sync([&] { out = pool->joinedGroups(); });
        return out;
    }

    std::shared_ptr<SerialQueue> queue = SerialQueue::make("test.sacn.shared");
    std::uint16_t port = test::freeUdpPort();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    test::MulticastSender kt0{"192.0.2.1"};
    std::map<std::uint16_t, std::uint8_t> sequence;
};

TEST_F(SACNSharedSocketTest, TwoUniversesOnOneInterfaceEachGetOnlyTheirOwnLevelsAndRefusals) {
    const auto seven = receiver(7);
    const auto eight = receiver(8);
    const auto pool = poolOf(*seven);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool, poolOf(*eight));
    EXPECT_EQ(groups(pool), (std::vector<std::set<std::string>>{{"239.255.0.7", "239.255.0.8"}}));
    ASSERT_TRUE(spinUntil([&] {
        send(7, 70);
        send(8, 80);
        return delegate->saw(*seven, 70) && delegate->saw(*eight, 80);
    }, 5000ms));
    for (const auto& [universe, level] : delegate->seen(*seven)) EXPECT_TRUE(universe == 7 && level == 70);
    for (const auto& [universe, level] : delegate->seen(*eight)) EXPECT_TRUE(universe == 8 && level == 80);

    // A datagram refused for its layers counts for the universe it names.
    test::sacnpeer::Packet p;
    p.universe = 8;
    p.slots = {1};
    std::string badVector = test::sacnpeer::encode(p);
    badVector[21] = 8;
    ASSERT_TRUE(kt0.send(test::sacnpeer::group(8), port, badVector));
    ASSERT_TRUE(spinUntil([&] { return eight->refusedPacketCount() == 1; }, 3000ms));
    // Too short to name one: any universe of the socket may have been meant.
    ASSERT_TRUE(kt0.send(test::sacnpeer::group(7), port, std::string(40, 'x')));
    ASSERT_TRUE(spinUntil([&] { return seven->refusedPacketCount() == 1 && eight->refusedPacketCount() == 2; }, 3000ms));
}

TEST_F(SACNSharedSocketTest, AStoppedReceiverLeavesItsGroupAndTheOthersGoOnReceiving) {
    const auto seven = receiver(7);
    const auto eight = receiver(8);
    auto nine = receiver(9);
    const auto pool = poolOf(*seven);
    ASSERT_TRUE(spinUntil([&] {
        send(7, 71);
        return delegate->saw(*seven, 71);
    }, 5000ms));

    seven->stop();
    EXPECT_FALSE(seven->isListening());
    EXPECT_TRUE(eight->isListening());
    ASSERT_TRUE(spinUntil([&] { return delegate->closes(*seven).size() == 1; }, 2000ms));
    EXPECT_FALSE(delegate->closes(*seven).front().has_value());
    EXPECT_TRUE(delegate->closes(*eight).empty());
    EXPECT_EQ(groups(pool), (std::vector<std::set<std::string>>{{"239.255.0.8", "239.255.0.9"}}));
    ASSERT_TRUE(spinUntil([&] {
        send(7, 72);
        send(8, 82);
        return delegate->saw(*eight, 82);
    }, 5000ms));
    spinFor(100ms);
    EXPECT_FALSE(delegate->saw(*seven, 72));

    // Started again, it joins the same socket.
    seven->start();
    EXPECT_EQ(poolOf(*seven), pool);
    ASSERT_TRUE(spinUntil([&] {
        send(7, 73);
        return delegate->saw(*seven, 73);
    }, 5000ms));

    // A receiver released without a stop leaves its group too.
    const std::weak_ptr<SACNReceiver> gone = nine;
    nine.reset();
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(spinUntil([&] { return groups(pool) == std::vector<std::set<std::string>>{{"239.255.0.7", "239.255.0.8"}}; },
                          2000ms));
    ASSERT_TRUE(spinUntil([&] {
        send(8, 83);
        return delegate->saw(*eight, 83);
    }, 5000ms));
}

TEST_F(SACNSharedSocketTest, AChangedInterfaceMovesOnlyThatReceiver) {
    const auto seven = receiver(7);
    const auto eight = receiver(8);
    const auto pool = poolOf(*eight);
    seven->setInterfaces({"lo"});
    EXPECT_TRUE(seven->isListening());
    EXPECT_NE(poolOf(*seven), pool);
    EXPECT_EQ(poolOf(*eight), pool);
    EXPECT_EQ(groups(pool), (std::vector<std::set<std::string>>{{"239.255.0.8"}}));
    EXPECT_EQ(groups(poolOf(*seven)), (std::vector<std::set<std::string>>{{"239.255.0.7"}}));

    test::MulticastSender loopback{"127.0.0.1"};
    ASSERT_TRUE(spinUntil([&] {
        send(7, 74, loopback);
        send(8, 84);
        return delegate->saw(*seven, 74) && delegate->saw(*eight, 84);
    }, 5000ms));
    // Universe 7 on the old interface no longer reaches it.
    send(7, 75);
    spinFor(200ms);
    EXPECT_FALSE(delegate->saw(*seven, 75));
    queue->sync([] {});
    EXPECT_TRUE(delegate->closes(*seven).empty());
    EXPECT_TRUE(delegate->closes(*eight).empty());

    // An interface that cannot be joined on: the receiver says it closed.
    EXPECT_THROW(seven->setInterfaces({"nosuch0"}), std::system_error);
    EXPECT_FALSE(seven->isListening());
    ASSERT_TRUE(spinUntil([&] { return delegate->closes(*seven).size() == 1; }, 2000ms));
    EXPECT_TRUE(delegate->closes(*seven).front().has_value());
    EXPECT_TRUE(eight->isListening());
}

int membershipsPerSocket() {
    std::ifstream in("/proc/sys/net/ipv4/igmp_max_memberships");
    int limit = 20;
    in >> limit;
    return limit;
}

TEST_F(SACNSharedSocketTest, MoreUniversesThanASocketMayJoinSpreadOverSockets) {
    const int limit = membershipsPerSocket();
    if (limit < 1 || limit > 200) GTEST_SKIP() << "igmp_max_memberships is " << limit;
    const int count = limit + 5;
    std::vector<std::shared_ptr<SACNReceiver>> receivers;
    for (int u = 1; u <= count; ++u) receivers.push_back(receiver(static_cast<std::uint16_t>(100 + u)));
    const auto pool = poolOf(*receivers.front());
    const auto joined = groups(pool);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].size(), std::size_t(limit));
    EXPECT_EQ(joined[1].size(), 5u);
    ASSERT_TRUE(spinUntil([&] {
        bool all = true;
        for (int u = 1; u <= count; ++u) {
            const auto& r = *receivers[std::size_t(u - 1)];
            if (delegate->saw(r, std::uint8_t(u))) continue;
            send(static_cast<std::uint16_t>(100 + u), std::uint8_t(u));
            all = false;
        }
        return all;
    }, 8000ms));
    for (int u = 1; u <= count; ++u)
        for (const auto& [universe, level] : delegate->seen(*receivers[std::size_t(u - 1)]))
            EXPECT_EQ(universe, 100 + u);
}

} // namespace
} // namespace sacn_shared_socket_test
} // namespace kestrin
