#include "foundation/FramePace.h"

namespace kestrin {

namespace {

std::int64_t nanoseconds(FramePace::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

} // namespace

void FramePace::noteFrame(Clock::time_point arrival) noexcept {
    const std::int64_t now = nanoseconds(arrival);
    const std::int64_t last = last_.load(std::memory_order_relaxed);
    const std::int64_t gap = now - last;
    const std::int64_t longest = std::chrono::nanoseconds(longestPeriod).count();
    std::int64_t period = period_.load(std::memory_order_relaxed);
    if (last == 0 || gap <= 0 || gap > longest) {
        period = 0;
    } else {
        // Smoothed over about eight frames: one late arrival moves it little.
        period = period == 0 ? gap : (period * 7 + gap) / 8;
    }
    period_.store(period, std::memory_order_relaxed);
    last_.store(now, std::memory_order_release);
}

std::optional<FramePace::Clock::time_point> FramePace::nextFrame(Clock::time_point after) const noexcept {
    const std::int64_t last = last_.load(std::memory_order_acquire);
    const std::int64_t period = period_.load(std::memory_order_relaxed);
    if (last == 0 || period <= 0) return std::nullopt;
    const std::int64_t at = nanoseconds(after);
    const std::int64_t longest = std::chrono::nanoseconds(longestPeriod).count();
    // A frame overdue by more than a long gap: the source has stopped.
    if (at - last > period + longest) return std::nullopt;
    const std::int64_t k = at < last ? 0 : (at - last) / period + 1;
    return Clock::time_point(std::chrono::nanoseconds(last + k * period));
}

FramePace::Clock::duration FramePace::period() const noexcept {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(period_.load(std::memory_order_relaxed)));
}

} // namespace kestrin
