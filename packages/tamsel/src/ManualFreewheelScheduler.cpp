/*
 * Keeps a clock that moves only when advance() is called and runs the timers that fall due on the
 * way, on the caller's thread.
 */
#include "tamsel/ManualFreewheelScheduler.h"

#include <algorithm>

namespace tamsel {

double ManualFreewheelScheduler::referenceDateSeconds(TimePoint time) const {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

FreewheelScheduler::TimerId ManualFreewheelScheduler::startTimer(TimePoint firstDeadline, std::chrono::nanoseconds interval,
                                                                 std::function<void()> tick) {
    const TimerId id = ++lastTimer_;
    // A period below a microsecond would never let advance() finish.
    timers_.emplace(id, Timer{firstDeadline, std::max(interval, std::chrono::nanoseconds(1000)), std::move(tick)});
    return id;
}

// Runs due ticks in order of deadline, one per round. With a 40 ms timer first due at 40 ms,
// advancing from 0 by 100 ms ticks at 40 and 80.
void ManualFreewheelScheduler::advance(std::chrono::nanoseconds duration) {
    const TimePoint target = now_ + duration;
    for (;;) {
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.deadline <= target && (due == timers_.end() || it->second.deadline < due->second.deadline)) {
                due = it;
            }
        }
        if (due == timers_.end()) {
            break;
        }
        // A deadline already in the past must not turn the clock back.
        now_ = std::max(now_, due->second.deadline);
        // Moved on before the tick runs, because the entry may be gone afterwards.
        due->second.deadline += due->second.interval;
        auto tick = due->second.tick; // the tick may cancel its own timer
        tick();
    }
    now_ = target;
}

} // namespace tamsel
