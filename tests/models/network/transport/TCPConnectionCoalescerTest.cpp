#include "models/network/transport/TCPConnectionCoalescer.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Clock = TCPConnectionCoalescer::Clock;
using Summary = TCPConnectionCoalescer::Summary;

// One connection and its close, as a peer that connects in a loop makes them.
struct Told {
    int connects = 0;
    int closes = 0;
};
Told cycle(TCPConnectionCoalescer& coalescer, const std::string& sender, Clock::time_point at, int times) {
    Told told;
    for (int i = 0; i < times; ++i) {
        told.connects += coalescer.connected(sender, at);
        told.closes += coalescer.disconnected(sender, at);
    }
    return told;
}

TEST(TCPConnectionCoalescer, AFewConnectionsASecondAreEachTold) {
    TCPConnectionCoalescer coalescer;
    const auto start = Clock::now();
    const auto told = cycle(coalescer, "192.0.2.7", start, static_cast<int>(TCPConnectionCoalescer::toldPerWindow));
    EXPECT_EQ(told.connects, 4);
    EXPECT_EQ(told.closes, 4);
    // The second ends quietly: nothing to sum up, and the sender is forgotten.
    EXPECT_TRUE(coalescer.takeDue(start + 1s).empty());
    EXPECT_EQ(coalescer.senderCount(), 0u);
    EXPECT_EQ(cycle(coalescer, "192.0.2.7", start + 1s, 1).connects, 1);
}

TEST(TCPConnectionCoalescer, AStormIsToldOnceASecondWithItsCountUntilAQuietSecond) {
    TCPConnectionCoalescer coalescer;
    const auto start = Clock::now();
    const auto first = cycle(coalescer, "192.0.2.7", start, 600);
    EXPECT_EQ(first.connects, 4);
    EXPECT_EQ(first.closes, 4);
    EXPECT_EQ(coalescer.nextDue(), start + 1s);
    EXPECT_TRUE(coalescer.takeDue(start + 999ms).empty()) << "the second is not over";
    EXPECT_EQ(coalescer.takeDue(start + 1s), (std::vector<Summary>{{"192.0.2.7", 596}}));

    // While it lasts, nothing more is told one by one.
    const auto second = cycle(coalescer, "192.0.2.7", start + 1500ms, 1000);
    EXPECT_EQ(second.connects + second.closes, 0);
    EXPECT_EQ(coalescer.takeDue(start + 2s), (std::vector<Summary>{{"192.0.2.7", 1000}}));

    // A quiet second ends it; the next connection is told again.
    EXPECT_TRUE(coalescer.takeDue(start + 3s).empty());
    EXPECT_EQ(coalescer.senderCount(), 0u);
    EXPECT_EQ(cycle(coalescer, "192.0.2.7", start + 3500ms, 1).connects, 1);
}

// A second that ends before the timer looks at it still sums up, when the
// sender's next connection comes first.
TEST(TCPConnectionCoalescer, ASecondEndedBeforeTheTimerIsSummedUpLater) {
    TCPConnectionCoalescer coalescer;
    const auto start = Clock::now();
    cycle(coalescer, "192.0.2.7", start, 10);
    EXPECT_FALSE(coalescer.connected("192.0.2.7", start + 1200ms)) << "still storming";
    EXPECT_EQ(coalescer.takeDue(start + 1300ms), (std::vector<Summary>{{"192.0.2.7", 6}}));
    EXPECT_EQ(coalescer.takeAll(), (std::vector<Summary>{{"192.0.2.7", 1}}));
}

TEST(TCPConnectionCoalescer, SendersAreCountedApartAndManyAddressesShareOneEntry) {
    TCPConnectionCoalescer coalescer;
    const auto start = Clock::now();
    cycle(coalescer, "192.0.2.1", start, 10);
    cycle(coalescer, "192.0.2.2", start, 2);
    EXPECT_EQ(coalescer.takeDue(start + 1s), (std::vector<Summary>{{"192.0.2.1", 6}}));

    TCPConnectionCoalescer many;
    int told = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto sender = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        told += cycle(many, sender, start, 1).connects;
    }
    EXPECT_EQ(told, static_cast<int>(TCPConnectionCoalescer::maximumSenders));
    EXPECT_EQ(many.senderCount(), TCPConnectionCoalescer::maximumSenders + 1);
    const auto due = many.takeAll();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0], (Summary{"", 1000 - TCPConnectionCoalescer::maximumSenders}));
    EXPECT_EQ(many.senderCount(), 0u);
}

} // namespace
} // namespace kestrin
