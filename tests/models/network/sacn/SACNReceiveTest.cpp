// The E1.31 reader and the merge of one universe: packets that lie about
// their lengths or vectors, universes out of range, the priority merge with
// per-slot priorities, late duplicates, stream ends, lost sources and a
// fifth source.
#include "models/network/sacn/SACNLevelsSnapshot.h"
#include "models/network/sacn/SACNMerger.h"
#include "models/network/sacn/SACNPacketReader.h"

#include "support/peers/SACNPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <thread>

namespace kestrin::sacn {
namespace {

using test::sacnpeer::Packet;
using Clock = SACNMerger::Clock;
using namespace std::chrono_literals;

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

Packet packet(std::uint8_t source, std::uint8_t priority, std::vector<std::uint8_t> slots, std::uint8_t sequence = 0) {
    Packet p;
    p.cid.fill(source);
    p.priority = priority;
    p.universe = 7;
    p.slots = std::move(slots);
    p.sequence = sequence;
    return p;
}

DataPacketView view(const std::string& encoded) { return std::get<DataPacketView>(readDataPacket(bytes(encoded))); }

TEST(SACNPacketReader, RefusalsTable) {
    const std::string good = test::sacnpeer::encode(packet(1, 100, {1, 2, 3}));
    auto with = [&](std::size_t at, char value) {
        auto s = good;
        s[at] = value;
        return s;
    };
    auto universe = [&](std::uint16_t u) {
        auto p = packet(1, 100, {1});
        p.universe = u;
        return test::sacnpeer::encode(p);
    };
    const struct {
        const char* what;
        std::string bytes;
        PacketRefusal expected;
    } cases[] = {
        {"cut short", good.substr(0, 100), PacketRefusal::tooShort},
        {"513 slots", test::sacnpeer::encode(packet(1, 100, std::vector<std::uint8_t>(513))), PacketRefusal::tooLong},
        {"identifier", with(4, 'X'), PacketRefusal::wrongIdentifier},
        {"root vector", with(21, 8), PacketRefusal::wrongVector},
        {"framing vector", with(43, 1), PacketRefusal::wrongVector},
        {"DMP vector", with(117, 1), PacketRefusal::wrongVector},
        {"root length", with(17, char(good[17] + 1)), PacketRefusal::lengthMismatch},
        {"DMP length", with(116, char(good[116] - 1)), PacketRefusal::lengthMismatch},
        {"trailing byte", good + "x", PacketRefusal::lengthMismatch},
        {"count", with(124, 9), PacketRefusal::lengthMismatch},
        {"address type", with(118, char(0xA0)), PacketRefusal::wrongAddressing},
        {"universe 0", universe(0), PacketRefusal::universeOutOfRange},
        {"universe 64000", universe(64000), PacketRefusal::universeOutOfRange},
    };
    for (const auto& c : cases) {
        const auto r = readDataPacket(bytes(c.bytes));
        ASSERT_TRUE(std::holds_alternative<PacketRefusal>(r)) << c.what;
        EXPECT_EQ(std::get<PacketRefusal>(r), c.expected) << c.what;
    }
    const auto read = view(good);
    EXPECT_EQ(read.universe, 7);
    EXPECT_EQ(read.slots.size(), 3u);
    EXPECT_EQ(read.slots[2], 3);
    EXPECT_EQ(view(test::sacnpeer::encode(packet(1, 255, {}))).priority, 200); // clamped
}

TEST(SACNMerger, HigherPriorityWinsAndEqualPrioritiesTakeTheHighestLevel) {
    SACNMerger merger(7);
    const auto t = Clock::now();
    const auto low = test::sacnpeer::encode(packet(1, 100, {50, 50, 50}));
    const auto high = test::sacnpeer::encode(packet(2, 150, {200, 10}));
    EXPECT_EQ(merger.receive(view(low), t), SACNMerger::Outcome::merged);
    EXPECT_EQ(merger.receive(view(high), t), SACNMerger::Outcome::merged);
    // Slot 3 is beyond the high source's slots: the low source still drives it.
    EXPECT_EQ(merger.levels()[0], 200);
    EXPECT_EQ(merger.levels()[1], 10);
    EXPECT_EQ(merger.levels()[2], 50);

    SACNMerger equal(7);
    equal.receive(view(test::sacnpeer::encode(packet(1, 100, {10, 90}))), t);
    equal.receive(view(test::sacnpeer::encode(packet(2, 100, {80, 20}))), t);
    EXPECT_EQ(equal.levels()[0], 80);
    EXPECT_EQ(equal.levels()[1], 90);
}

TEST(SACNMerger, PerSlotPrioritiesOverrideThePacketPriority) {
    SACNMerger merger(7);
    const auto t = Clock::now();
    merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50, 50}))), t);
    merger.receive(view(test::sacnpeer::encode(packet(2, 150, {200, 200}, 0))), t);
    auto priorities = packet(2, 150, {0, 200}, 1);
    priorities.startCode = 0xDD;
    merger.receive(view(test::sacnpeer::encode(priorities)), t);
    EXPECT_EQ(merger.levels()[0], 50);  // priority 0: the source lets go of slot 1
    EXPECT_EQ(merger.levels()[1], 200);
    // Per-slot priorities that stop coming give way to the packet priority.
    merger.receive(view(test::sacnpeer::encode(packet(2, 150, {200, 200}, 2))), t + 2s);
    EXPECT_TRUE(merger.expire(t + 3s));
    EXPECT_EQ(merger.levels()[0], 200);
}

TEST(SACNMerger, FallsBackWhenTheWinnerStopsOrGoesQuiet) {
    const auto t = Clock::now();
    for (const bool terminate : {true, false}) {
        SACNMerger merger(7);
        merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50}))), t);
        merger.receive(view(test::sacnpeer::encode(packet(2, 150, {200}))), t);
        ASSERT_EQ(merger.levels()[0], 200);
        if (terminate) {
            auto end = packet(2, 150, {200}, 1);
            end.options = 0x40;
            EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(end)), t), SACNMerger::Outcome::merged);
        } else {
            merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50}, 1))), t + 2s);
            EXPECT_TRUE(merger.expire(t + 2600ms));
        }
        EXPECT_EQ(merger.levels()[0], 50) << terminate;
        EXPECT_EQ(merger.sourceCount(), 1u) << terminate;
    }
}

TEST(SACNMerger, TheOnlySourcesLevelsHoldWhenItsSlotsShrinkAndWhenOthersJoinOrLeave) {
    SACNMerger merger(7);
    const auto t = Clock::now();
    using Outcome = SACNMerger::Outcome;
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50, 60, 70}, 0))), t), Outcome::merged);
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50, 60, 70}, 1))), t), Outcome::unchanged);
    // Fewer slots: the one left out goes to zero; sent as zero it is no change.
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50, 61}, 2))), t), Outcome::merged);
    EXPECT_EQ(merger.levels()[1], 61);
    EXPECT_EQ(merger.levels()[2], 0);
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50, 61, 0}, 3))), t), Outcome::unchanged);
    // A higher source takes slot 1 only; the first keeps driving the rest.
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(2, 150, {200}, 0))), t), Outcome::merged);
    EXPECT_EQ(merger.levels()[0], 200);
    EXPECT_EQ(merger.levels()[1], 61);
    auto end = packet(2, 150, {200}, 1);
    end.options = 0x40;
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(end)), t), Outcome::merged);
    EXPECT_EQ(merger.levels()[0], 50);
    EXPECT_EQ(merger.levels()[1], 61);
    // Alone again, then with per-slot priorities of its own, then quiet.
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {51, 62}, 4))), t), Outcome::merged);
    auto priorities = packet(1, 100, {0, 100}, 5);
    priorities.startCode = 0xDD;
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(priorities)), t), Outcome::merged);
    EXPECT_EQ(merger.levels()[0], 0);
    EXPECT_EQ(merger.levels()[1], 62);
    EXPECT_TRUE(merger.expire(t + 3s));
    EXPECT_EQ(merger.sourceCount(), 0u);
    EXPECT_EQ(merger.levels()[1], 0);
}

TEST(SACNMerger, LateDuplicatesPreviewOtherUniversesAndAFifthSourceAreDropped) {
    SACNMerger merger(7);
    const auto t = Clock::now();
    merger.receive(view(test::sacnpeer::encode(packet(1, 100, {50}, 10))), t);
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {99}, 9))), t), SACNMerger::Outcome::outOfSequence);
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {99}, 10))), t), SACNMerger::Outcome::outOfSequence);
    // A big step back is a restarted source.
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(1, 100, {60}, 200))), t), SACNMerger::Outcome::merged);
    EXPECT_EQ(merger.levels()[0], 60);
    auto preview = packet(2, 200, {255});
    preview.options = 0x80;
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(preview)), t), SACNMerger::Outcome::ignored);
    auto other = packet(2, 200, {255});
    other.universe = 8;
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(other)), t), SACNMerger::Outcome::ignored);
    for (std::uint8_t s = 2; s <= 4; ++s) merger.receive(view(test::sacnpeer::encode(packet(s, 100, {1}))), t);
    EXPECT_EQ(merger.receive(view(test::sacnpeer::encode(packet(5, 200, {255}))), t),
              SACNMerger::Outcome::tooManySources);
    EXPECT_EQ(merger.levels()[0], 60);
}

// Read while another thread writes, the snapshot is always one whole write:
// every level of a copy is the same byte, as each write makes them.
TEST(SACNLevelsSnapshot, AReaderNeverSeesHalfAWrite) {
    SACNLevelsSnapshot snapshot;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        Levels levels{};
        for (int i = 0; i < 200000; ++i) {
            levels.fill(std::uint8_t(i));
            snapshot.store(levels);
        }
        done = true;
    });
    int torn = 0, reads = 0;
    while (!done.load()) {
        const auto copy = snapshot.load();
        torn += std::all_of(copy.begin(), copy.end(), [&](std::uint8_t v) { return v == copy[0]; }) ? 0 : 1;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(snapshot.load()[511], std::uint8_t(199999));
    Levels last{};
    last.fill(std::uint8_t(199999));
    EXPECT_TRUE(snapshot.holds(last));
    last[300] = 0;
    EXPECT_FALSE(snapshot.holds(last));
}

} // namespace
} // namespace kestrin::sacn
