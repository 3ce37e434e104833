#pragma once

#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

// A deadline on the wall clock whose expiry runs work on a queue, for a
// series of deadlines set one after another (held time tags): a timer
// descriptor of its own on the wall clock, set to the deadline itself and
// waited on in the queue's event loop. An expiry costs the loop's one wait
// and the next arming one setting, with none of the loop's timer bookkeeping;
// a wall-clock step moves the expiry with it, so a step back is waited out.
//
// Made on any thread before its first use (the descriptor joins the loop
// then, not at the first arming); armed, disarmed and let go on its queue.
// The work runs on the queue once per arming, at or after the armed time on
// the wall clock and never before, unless the deadline was armed again,
// disarmed or let go first. Throws std::system_error when no timer
// descriptor can be made.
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
