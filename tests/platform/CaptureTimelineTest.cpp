// Sound placed by its sample count on the host clock: a late delivery after a
// stall or a block read in pieces moves nothing; frames lost or a slow device
// clock move the anchor forward once the lateness has lasted, a fast device
// clock moves it back once the earliness has.
#include "platform/CaptureTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kestrin {
namespace {

constexpr std::int64_t ms = 1'000'000;
constexpr std::uint32_t rate = 48000;
constexpr std::int64_t frames = 480; // 10 ms buffers
constexpr std::int64_t t0 = 5'000 * ms;

TEST(CaptureTimeline, OnlyALastingLatenessMovesTheAnchor) {
    struct Case {
        const char* name;
        int buffers;
        // When the host clock puts buffer i, against where the count puts it.
        std::function<std::int64_t(int)> hostLateness;
        // Where buffer i is to be placed, against the count from the first.
        std::function<std::int64_t(int)> placedLateness;
    };
    const Case cases[] = {
        {"steady, with jitter within the tolerance", 50, [](int i) { return (i % 3) * 7 * ms; },
         [](int) { return std::int64_t{0}; }},
        // 30 ms of sound arrive late, then the rest in time: a stall of the
        // machine; the sound was captured in time.
        {"a stall", 40,
         [](int i) { return i == 10 ? 60 * ms : i == 11 ? 45 * ms : i == 12 ? 25 * ms : std::int64_t{0}; },
         [](int) { return std::int64_t{0}; }},
        // 50 ms lost after buffer 4: from then on the host clock is 50 ms
        // later; the tenth late buffer (100 ms of sound) moves the anchor.
        {"frames lost", 30, [](int i) { return i >= 5 ? 50 * ms : std::int64_t{0}; },
         [](int i) { return i >= 14 ? 50 * ms : std::int64_t{0}; }},
        // Late by more each time, but only for moments: the least lateness of
        // the lasting stretch is what moves the anchor.
        {"a lasting lateness that varies", 30,
         [](int i) { return i >= 5 ? (i % 2 ? 40 * ms : 30 * ms) : std::int64_t{0}; },
         [](int i) { return i >= 14 ? 30 * ms : std::int64_t{0}; }},
        // The count ahead of the host clock for moments: the front of a
        // hand-over read before the rest of it; nothing moves.
        {"early for a moment", 40,
         [](int i) { return i == 10 ? -40 * ms : i == 11 ? -30 * ms : std::int64_t{0}; },
         [](int) { return std::int64_t{0}; }},
        // A device clock faster than the host's: the count runs ahead of what
        // can have been captured by 1 ms a buffer; once it has been more than
        // the tolerance ahead for 100 ms of sound (buffers 21 to 30, and 42 to
        // 51), the anchor moves back, and the recording drops what overlaps.
        {"a fast device clock", 60, [](int i) { return -i * ms; },
         [](int i) { return i >= 51 ? -42 * ms : i >= 30 ? -21 * ms : std::int64_t{0}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureTimeline timeline(rate);
        for (int i = 0; i < c.buffers; ++i) {
            const std::int64_t counted = t0 + std::int64_t{i} * 10 * ms;
            EXPECT_EQ(timeline.place(frames, counted + c.hostLateness(i)), counted + c.placedLateness(i)) << i;
        }
    }
}

// A source that captures in blocks, handed over in pieces of at most 2048
// frames that the stream reads one at a time, a moment apart, each timed as
// captured just before it was read: the front of each hand-over looks late
// and its end early, but only for moments. Nothing moves: every piece
// follows the one before, and no piece is placed before its capture or more
// than a block after it.
TEST(CaptureTimeline, BlocksReadInPiecesKeepTheirCount) {
    struct Case {
        const char* name;
        std::int64_t block; // frames
        int blocks;
        // Block k is handed over this much after its last frame was captured.
        std::function<std::int64_t(int)> heldUp;
    };
    const auto never = [](int) { return std::int64_t{0}; };
    const Case cases[] = {
        {"10 ms blocks", 480, 300, never},
        {"50 ms blocks", 2400, 60, never},
        {"100 ms blocks", 4800, 30, never},
        {"250 ms blocks", 12000, 12, never},
        {"1 s blocks", 48000, 5, never},
        // The machine stalls for 300 ms: blocks 100 to 129 come at once after it.
        {"a stall of 300 ms", 480, 300, [](int k) { return k >= 100 && k < 130 ? (130 - k) * 10 * ms : 0; }},
        // Handed over late by up to 15 ms, and never after the next block.
        {"100 ms blocks handed over late now and then", 4800, 30, [](int k) { return (k % 4) * 5 * ms; }},
    };
    constexpr std::int64_t piece = 2048;
    constexpr std::int64_t readApart = 20'000; // nanoseconds between the reads of one hand-over
    const auto duration = [](std::int64_t count) { return count * 1'000'000'000 / rate; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureTimeline timeline(rate);
        std::int64_t frame = 0;
        std::int64_t previousEnd = 0;
        std::int64_t lastRead = 0;
        for (int k = 0; k < c.blocks; ++k) {
            const std::int64_t handedOver = t0 + duration((k + 1) * c.block) + c.heldUp(k);
            for (std::int64_t left = c.block; left > 0;) {
                const std::int64_t count = std::min(piece, left);
                const std::int64_t readAt = std::max(handedOver, lastRead + readApart);
                const std::int64_t placed = timeline.place(count, readAt - duration(count), readAt);
                const std::int64_t captured = t0 + duration(frame);
                if (frame > 0) {
                    EXPECT_NEAR(placed, previousEnd, 1) << k << "/" << frame;
                }
                EXPECT_GE(placed, captured - 1) << k << "/" << frame;
                EXPECT_LE(placed, captured + duration(c.block)) << k << "/" << frame;
                previousEnd = placed + duration(count);
                lastRead = readAt;
                frame += count;
                left -= count;
            }
        }
    }
}

// 250 ms blocks, each handed over whole and timed from its first frame. One
// block handed over late says nothing yet: the next shows whether the sound
// caught up (a stall) or stays late (frames lost), and only then does the
// anchor move.
TEST(CaptureTimeline, OneLateHandOverAloneMovesNothing) {
    struct Case {
        const char* name;
        std::function<std::int64_t(int)> heldUp;  // block k comes this late
        std::function<std::int64_t(int)> shifted; // where it is placed, against the count
    };
    const Case cases[] = {
        {"one block 130 ms late", [](int k) { return k == 3 ? 130 * ms : 0; }, [](int) { return std::int64_t{0}; }},
        {"50 ms lost before block 3", [](int k) { return k >= 3 ? 50 * ms : 0; },
         [](int k) { return k >= 4 ? 50 * ms : 0; }},
    };
    constexpr std::int64_t block = 12000;
    constexpr std::int64_t length = block * 1'000'000'000 / rate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureTimeline timeline(rate);
        for (int k = 0; k < 10; ++k) {
            const std::int64_t counted = t0 + k * length;
            const std::int64_t readAt = counted + length + c.heldUp(k);
            EXPECT_EQ(timeline.place(block, readAt - length, readAt), counted + c.shifted(k)) << k;
        }
    }
}

// A device clock 1 % slow: the lateness grows by 0.1 ms a buffer; once it has
// passed the tolerance for the persistence, the anchor catches up, and the
// track stays within the tolerance and the persistence's growth of the clock.
TEST(CaptureTimeline, ASlowDeviceClockIsFollowed) {
    CaptureTimeline timeline(rate);
    std::int64_t moves = 0;
    std::int64_t previous = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t host = t0 + std::int64_t{i} * 10'100'000;
        const std::int64_t placed = timeline.place(frames, host);
        if (i > 0) {
            EXPECT_GE(placed - previous, 10 * ms) << i; // never back, never squeezed
            if (placed - previous > 10 * ms) ++moves;
        }
        EXPECT_LE(host - placed, CaptureTimeline::tolerance + 2 * ms) << i;
        previous = placed;
    }
    EXPECT_GE(moves, 5);
}

} // namespace
} // namespace kestrin
