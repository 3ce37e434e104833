#pragma once
// A freewheeler clock moved by hand, for tests and tools: everything runs on
// the caller's thread and timers tick only while `advance` moves time on.

#include "tamsel/Freewheeler.h"

#include <map>

namespace tamsel {

class ManualFreewheelScheduler final : public FreewheelScheduler {
public:
    TimePoint now() const override { return now_; }
    // The clock's own seconds stand in for the date.
    double referenceDateSeconds(TimePoint time) const override;
    void sync(const std::function<void()>& work) override { work(); }
    TimerId startTimer(TimePoint firstDeadline, std::chrono::nanoseconds interval, std::function<void()> tick) override;
    void cancelTimer(TimerId timer) override { timers_.erase(timer); }

    // Moves the clock on, firing every tick that falls due on the way in
    // deadline order; a deadline already passed ticks late, never back in time.
    void advance(std::chrono::nanoseconds duration);
    std::size_t runningTimers() const { return timers_.size(); }

private:
    struct Timer {
        TimePoint deadline;
        std::chrono::nanoseconds interval;
        std::function<void()> tick;
    };
    TimePoint now_{std::chrono::hours(1)};
    TimerId lastTimer_ = 0;
    std::map<TimerId, Timer> timers_;
};

} // namespace tamsel
