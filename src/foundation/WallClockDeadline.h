#pragma once

#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

// A deadline on the wall clock whose expiry runs work on a queue: a timer
// descriptor of the wall clock of its own, watched by the queue's loop. One
// expiry costs the loop's wait and one setting of the descriptor, and its
// completion reaches the queue through no timer queue of the loop and no
// type-erased executor; on a queue of one thread it runs straight from the
// loop, without the strand's hop.
//
// Made on any thread before its first use; armed, disarmed and let go on
// its queue. The work runs on the queue
// once per arming, at or after the armed time on the wall clock and never
// before, unless the deadline was armed again, disarmed or let go first.
// Making one throws std::system_error when no descriptor can be had.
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
