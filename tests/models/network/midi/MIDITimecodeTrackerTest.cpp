// The quarter-frame assembler on its own queue with a clock of the test's:
// when it reports, what, and what a stop or a full frame does.
#include "models/network/midi/MIDITimecodeTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// The eight pieces of a position, piece 0 first.
std::vector<std::uint8_t> pieces(int h, int m, int s, int f, int rateCode) {
    return {std::uint8_t(0x00 | (f & 0x0F)), std::uint8_t(0x10 | (f >> 4)),   std::uint8_t(0x20 | (s & 0x0F)),
            std::uint8_t(0x30 | (s >> 4)),   std::uint8_t(0x40 | (m & 0x0F)), std::uint8_t(0x50 | (m >> 4)),
            std::uint8_t(0x60 | (h & 0x0F)), std::uint8_t(0x70 | (rateCode << 1) | ((h >> 4) & 1))};
}

struct Report {
    int piece; // index of the byte that caused it, -1 for none
    std::optional<MIDITimecode> timecode;
};

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tracker = MIDITimecodeTracker::make(
            queue, [this](const std::optional<MIDITimecode>& t) { reports.push_back({piece, t}); },
            [this] { return now; });
    }
    void feed(const std::vector<std::uint8_t>& bytes) {
        queue->sync([&] {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                piece = int(i);
                tracker->receiveQuarterFrame(bytes[i]);
            }
            piece = -1;
        });
    }
    void fireTimer() {
        queue->sync([&] { tracker->quarterFrameTimerFired(); });
    }
    static MIDITimecode at(int h, int m, int s, int f, TimecodeFrameRate rate) {
        MIDITimecode t;
        t.h = std::uint8_t(h), t.m = std::uint8_t(m), t.s = std::uint8_t(s), t.f = std::uint8_t(f);
        t.frameRate = rate;
        return t;
    }

    std::shared_ptr<SerialQueue> queue = SerialQueue::make("test.MIDITimecodeTracker");
    std::chrono::steady_clock::time_point now{};
    int piece = -1;
    std::vector<Report> reports;
    std::shared_ptr<MIDITimecodeTracker> tracker;
};

TEST_F(TrackerTest, FirstCycleReportsOnceAtPieceSevenWithTheFrameAfter) {
    feed({0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x76});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].piece, 7);
    ASSERT_TRUE(reports[0].timecode);
    EXPECT_EQ(*reports[0].timecode, at(1, 2, 3, 5, TimecodeFrameRate::nd30));
    EXPECT_DOUBLE_EQ(reports[0].timecode->fractions, 5.0 / 30.0);
    // Running: the next cycle reports at pieces 3 and 7.
    feed(pieces(1, 2, 3, 7, 3));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].piece, 3);
    EXPECT_EQ(reports[2].piece, 7);
    EXPECT_EQ(*reports[2].timecode, at(1, 2, 3, 8, TimecodeFrameRate::nd30));
}

TEST_F(TrackerTest, TheFrameAfterTheLastOfASecondCarriesIntoTheNextSecond) {
    struct Case {
        int h, m, s, f, rateCode;
        MIDITimecode expected;
    };
    const Case cases[] = {
        {0, 0, 0, 24, 1, at(0, 0, 1, 0, TimecodeFrameRate::fps25)},
        {0, 0, 59, 23, 0, at(0, 1, 0, 0, TimecodeFrameRate::fps24)},
        {0, 59, 59, 29, 3, at(1, 0, 0, 0, TimecodeFrameRate::nd30)},
        {0, 0, 10, 12, 1, at(0, 0, 10, 13, TimecodeFrameRate::fps25)},
        // Drop-frame timecode has no frames 0 and 1 at a minute not a tenth.
        {0, 0, 59, 29, 2, at(0, 1, 0, 2, TimecodeFrameRate::df30)},
        {0, 9, 59, 29, 2, at(0, 10, 0, 0, TimecodeFrameRate::df30)},
        {0, 0, 10, 29, 2, at(0, 0, 11, 0, TimecodeFrameRate::df30)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.f);
        reports.clear();
        queue->sync([&] { tracker->receiveFullFrame(std::nullopt); });
        reports.clear();
        feed(pieces(test.h, test.m, test.s, test.f, test.rateCode));
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(*reports.back().timecode, test.expected);
        EXPECT_LT(reports.back().timecode->f, wholeFramesPerSecond(test.expected.frameRate));
    }
}

// At piece 3 the minutes and hours are still the last cycle's: the first
// frame of an hour must not read as the start of the previous one.
TEST_F(TrackerTest, TheTurnOfAnHourAtPieceThreeCarriesIntoTheHours) {
    feed(pieces(0, 59, 59, 23, 1));
    reports.clear();
    feed(pieces(1, 0, 0, 0, 1));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].piece, 3);
    EXPECT_EQ(*reports[0].timecode, at(1, 0, 0, 0, TimecodeFrameRate::fps25));
    EXPECT_EQ(*reports[1].timecode, at(1, 0, 0, 1, TimecodeFrameRate::fps25));
}

TEST_F(TrackerTest, AStoppedStreamIsReportedOnceAndThenWaitsForAllEightPieces) {
    feed(pieces(0, 0, 5, 0, 1));
    ASSERT_EQ(reports.size(), 1u);
    // Within 0.1 s of the last report the timer changes nothing.
    now += 50ms;
    fireTimer();
    EXPECT_EQ(reports.size(), 1u);
    now += 100ms;
    fireTimer();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(*reports[1].timecode, *reports[0].timecode);
    EXPECT_FALSE(tracker->isRunning());
    // Pieces 0 to 3 alone report nothing now; the whole cycle does.
    feed({0x02, 0x10, 0x26, 0x30});
    EXPECT_EQ(reports.size(), 2u);
    feed(pieces(0, 0, 6, 2, 1));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_TRUE(tracker->isRunning());
}

TEST_F(TrackerTest, FullFramesReportAtOnceAndBytesWithBitSevenAreIgnored) {
    feed({0x80, 0xF7, 0xFF});
    EXPECT_TRUE(reports.empty());
    const auto full = at(10, 20, 30, 4, TimecodeFrameRate::fps24);
    queue->sync([&] { tracker->receiveFullFrame(full); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(*reports[0].timecode, full);
    // A full frame clears the pieces: half a cycle after it reports nothing.
    feed({0x04, 0x10, 0x23, 0x30});
    EXPECT_EQ(reports.size(), 1u);
    queue->sync([&] { tracker->receiveFullFrame(std::nullopt); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].timecode.has_value());
}

TEST_F(TrackerTest, ATimerPendingAtAResetReportsTheZeroedPositionOnce) {
    feed(pieces(1, 2, 3, 4, 3));
    ASSERT_EQ(reports.size(), 1u);
    queue->sync([&] { tracker->receiveFullFrame(std::nullopt); });
    ASSERT_EQ(reports.size(), 2u);
    // The reset lets go of the timer without cancelling it; it fires at once
    // after, with no new frame since.
    fireTimer();
    ASSERT_EQ(reports.size(), 3u);
    ASSERT_TRUE(reports[2].timecode);
    EXPECT_EQ(*reports[2].timecode, at(0, 0, 0, 0, TimecodeFrameRate::fps24));
}

// The real 0.2 s timer fires on the tracker's queue once a stream stops.
TEST(TrackerTimer, FiresOnItsQueueAfterTheStreamStops) {
    auto queue = SerialQueue::make("test.MIDITimecodeTrackerTimer");
    std::atomic<int> reports{0};
    std::atomic<bool> onQueue{true};
    auto tracker = MIDITimecodeTracker::make(queue, [&](const std::optional<MIDITimecode>&) {
        if (!queue->isCurrent()) onQueue = false;
        ++reports;
    });
    queue->sync([&] {
        for (auto b : pieces(0, 0, 1, 0, 1)) tracker->receiveQuarterFrame(b);
    });
    EXPECT_EQ(reports.load(), 1);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (reports.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(reports.load(), 2);
    EXPECT_TRUE(onQueue.load());
    queue->sync([&] { EXPECT_FALSE(tracker->isRunning()); });
}

} // namespace
} // namespace kestrin
