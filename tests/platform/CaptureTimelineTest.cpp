// Sound placed by its sample count on the host clock: a late delivery after a
// stall moves nothing, frames lost or a slow device clock move the anchor once
// the lateness has lasted, and times never move back.
#include "platform/CaptureTimeline.h"

#include <gtest/gtest.h>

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
        // A device faster than the host clock: the count runs ahead and is kept.
        {"early", 30, [](int i) { return -i * ms; }, [](int) { return std::int64_t{0}; }},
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
