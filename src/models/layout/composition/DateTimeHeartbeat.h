#pragma once

#include "foundation/SerialQueue.h"
#include "foundation/FramePace.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace kestrin {

// A live handler whose text changes with the clock alone; ticked on the widget
// handler queue with one time shared by every handler of the tick.
class WidgetDateTimeHandler {
public:
    virtual ~WidgetDateTimeHandler() = default;
    virtual void tick(std::chrono::system_clock::time_point date) = 0;
};

// The clock of the date/time and elapsed widgets: one chain of wake-ups on a
// fixed grid (start + k x interval), alive only while its owner runs and has
// something to tick. A late wake-up or a slow tick skips the grid points
// already passed; ticks never overlap, because the next wake-up is set only
// when the tick reports that it is done. While frames come in steadily (a
// frame pace is given), the chain wakes before each frame only at the last
// grid point that leaves the drawing its lead and at a later point before
// the frame, if there is one: a text drawn at the points before those would
// never reach a picture, so each frame shows the tick of the last point
// before it as a tick at every point would. State is guarded by its own
// lock, which is never held while a tick runs.
class DateTimeHeartbeat : public std::enable_shared_from_this<DateTimeHeartbeat> {
public:
    // isCurrent: whether this tick's chain is still the one in force. done:
    // call once (any thread) when the tick has run.
    using Tick = std::function<void(std::function<bool()> isCurrent, std::function<void()> done)>;

    static std::shared_ptr<DateTimeHeartbeat> make(std::chrono::nanoseconds interval = std::chrono::milliseconds(10));
    ~DateTimeHeartbeat();

    // How long before a frame's arrival a tick is done drawing, to be shown in it.
    static constexpr std::chrono::milliseconds frameLead{3};

    std::chrono::nanoseconds interval() const noexcept { return interval_; }

    // The frames the ticks draw for; none ticks at every grid point.
    void setFramePace(std::shared_ptr<const FramePace> pace);

    void setTick(Tick tick);
    void start();
    void stop();
    void setEnabled(bool enabled);

    // For tests and benchmarks.
    std::int64_t generation() const;
    bool hasCurrentTask() const;
    std::size_t taskCount() const;
    std::uint64_t wakeCount() const;

private:
    explicit DateTimeHeartbeat(std::chrono::nanoseconds interval);
    // Under the lock.
    void makeTaskLocked();
    void cancelCurrentLocked();
    void scheduleLocked(std::int64_t generation, std::chrono::steady_clock::time_point start);
    void wake(std::int64_t generation, std::chrono::steady_clock::time_point start);
    bool isCurrent(std::int64_t generation) const;

    const std::chrono::nanoseconds interval_;
    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex mutex_;
    bool running_ = false;
    bool enabled_ = false;
    Tick tick_;
    std::shared_ptr<const FramePace> pace_;
    std::int64_t generation_ = 0;
    bool hasCurrent_ = false;
    // Every chain not yet ended, with its pending wake-up.
    std::map<std::int64_t, std::shared_ptr<WorkItem>> tasks_;
    std::uint64_t wakes_ = 0;
};

} // namespace kestrin
