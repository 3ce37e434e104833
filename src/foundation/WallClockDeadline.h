#pragma once

#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

// A deadline on the wall clock whose expiry runs work on a queue, for a
// series of deadlines known ahead (held time tags): two wall-clock timers of
// the queue's loop, one for the deadline and one for the time it will most
// likely be armed for next. When the first expires the loop sets its timer
// descriptor for the second anyway, so arming for it costs no system call:
// one expiry costs the loop's wait and that one setting, where a lone timer
// costs a setting more each time. On a queue of one thread the expiries
// run straight from the loop, without the strand's hop.
//
// Made on any thread before its first use; armed, disarmed and let go on
// its queue. The work runs on the queue
// once per arming, at or after the armed time on the wall clock and never
// before, unless the deadline was armed again, disarmed or let go first.
class WallClockDeadline {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

    // `expired` is told the time at which the expiry was seen.
    WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint now)> expired);
    ~WallClockDeadline();
    WallClockDeadline(const WallClockDeadline&) = delete;
    WallClockDeadline& operator=(const WallClockDeadline&) = delete;

    // Replaces any earlier arming; a time already past expires at once.
    // `then`: the time the next arming will most likely be for, if known.
    void armAt(TimePoint at, std::optional<TimePoint> then = std::nullopt);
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
