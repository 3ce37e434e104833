#pragma once

#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

// A deadline on the wall clock whose expiry runs work on a queue. On Linux a
// timer descriptor on CLOCK_REALTIME watched by the queue's own event loop:
// arming costs one system call and an expiry nothing beyond the loop's wait,
// where a steady timer of the loop costs two (the loop sets its own timer
// descriptor and sets it again after each expiry); a step of the wall clock
// moves the expiry with it. Should no timer descriptor be had, a wall-clock
// timer of the loop stands in.
//
// Made, armed, disarmed and let go on its queue. The work runs on the queue
// once per arming, at or after the armed time and never before, unless the
// deadline was armed again, disarmed or let go first.
class WallClockDeadline {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

    // `expired` is told the time at which the expiry was seen.
    WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint now)> expired);
    ~WallClockDeadline();
    WallClockDeadline(const WallClockDeadline&) = delete;
    WallClockDeadline& operator=(const WallClockDeadline&) = delete;

    // Replaces any earlier arming; a time already past expires at once.
    void armAt(TimePoint at);
    void disarm();
    bool isArmed() const noexcept;
    // The time last armed for.
    TimePoint armedAt() const noexcept;

    static TimePoint now() noexcept;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
