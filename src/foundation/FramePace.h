#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrin {

// When the next frame is due, from the arrivals of the last ones. The intake
// notes each frame (one thread); the clock-driven widgets read it (any
// thread) to draw for the frame that will show them rather than on every
// tick of their clock.
class FramePace {
public:
    using Clock = std::chrono::steady_clock;

    // Gaps longer than this, or a frame later than this after the one due,
    // mean the frames are not coming in steadily.
    static constexpr std::chrono::milliseconds longestPeriod{250};

    void noteFrame(Clock::time_point arrival) noexcept;
    // The first arrival due after `after`; none while frames are not coming
    // in steadily (none yet, stopped, or further apart than longestPeriod).
    std::optional<Clock::time_point> nextFrame(Clock::time_point after) const noexcept;
    // The smoothed gap between arrivals; zero while frames are not coming in
    // steadily.
    Clock::duration period() const noexcept;

private:
    std::atomic<std::int64_t> last_{0};   // nanoseconds of the steady clock
    std::atomic<std::int64_t> period_{0}; // smoothed gap, 0 while unknown
};

} // namespace kestrin
