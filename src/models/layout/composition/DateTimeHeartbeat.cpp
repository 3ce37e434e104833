#include "models/layout/composition/DateTimeHeartbeat.h"

#include "foundation/QueueLabels.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <algorithm>

namespace kestrin {

std::shared_ptr<DateTimeHeartbeat> DateTimeHeartbeat::make(std::chrono::nanoseconds interval) {
    return std::shared_ptr<DateTimeHeartbeat>(new DateTimeHeartbeat(interval));
}

DateTimeHeartbeat::DateTimeHeartbeat(std::chrono::nanoseconds interval)
    : interval_(interval.count() > 0 ? interval : std::chrono::milliseconds(10)),
      queue_(SerialQueue::sharingThreads(QueueLabels::dateTimeHeartbeat, *widgetHandlerQueue())) {}

DateTimeHeartbeat::~DateTimeHeartbeat() {
    std::lock_guard lock(mutex_);
    for (auto& [generation, item] : tasks_) {
        if (item) item->cancel();
    }
    tasks_.clear();
}

void DateTimeHeartbeat::setTick(Tick tick) {
    std::lock_guard lock(mutex_);
    tick_ = std::move(tick);
}

void DateTimeHeartbeat::setFramePace(std::shared_ptr<const FramePace> pace) {
    std::lock_guard lock(mutex_);
    pace_ = std::move(pace);
}

void DateTimeHeartbeat::start() {
    std::lock_guard lock(mutex_);
    running_ = true;
    if (enabled_) {
        if (!hasCurrent_) makeTaskLocked();
    } else {
        cancelCurrentLocked();
    }
}

void DateTimeHeartbeat::stop() {
    std::lock_guard lock(mutex_);
    running_ = false;
    cancelCurrentLocked();
}

void DateTimeHeartbeat::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
    if (running_ && enabled_) {
        if (!hasCurrent_) makeTaskLocked();
    } else {
        cancelCurrentLocked();
    }
}

std::int64_t DateTimeHeartbeat::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool DateTimeHeartbeat::hasCurrentTask() const {
    std::lock_guard lock(mutex_);
    return hasCurrent_;
}

std::size_t DateTimeHeartbeat::taskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::uint64_t DateTimeHeartbeat::wakeCount() const {
    std::lock_guard lock(mutex_);
    return wakes_;
}

void DateTimeHeartbeat::makeTaskLocked() {
    ++generation_;
    hasCurrent_ = true;
    tasks_[generation_] = nullptr;
    scheduleLocked(generation_, std::chrono::steady_clock::now());
}

void DateTimeHeartbeat::cancelCurrentLocked() {
    if (!hasCurrent_) return;
    hasCurrent_ = false;
    // The chain's pending wake-up is dropped; a tick already in flight finds
    // itself no longer current and ends the chain when it reports back.
    const auto found = tasks_.find(generation_);
    if (found != tasks_.end() && found->second) {
        found->second->cancel();
        tasks_.erase(found);
    }
}

void DateTimeHeartbeat::scheduleLocked(std::int64_t generation, std::chrono::steady_clock::time_point start) {
    // The first grid point after now.
    const auto now = std::chrono::steady_clock::now();
    auto n = (now - start) / interval_ + 1;
    if (pace_) {
        // The first frame after that point; the points before the last one
        // that leaves the lead reach no picture. A point within the lead may
        // still be drawn in time, so it ticks too.
        if (const auto frame = pace_->nextFrame(start + interval_ * n)) {
            n = std::max(n, (*frame - frameLead - start) / interval_);
        }
    }
    const auto deadline = start + interval_ * n;
    std::weak_ptr<DateTimeHeartbeat> weak = weak_from_this();
    tasks_[generation] = queue_->asyncAfter(deadline - now, [weak, generation, start] {
        if (auto self = weak.lock()) self->wake(generation, start);
    });
}

void DateTimeHeartbeat::wake(std::int64_t generation, std::chrono::steady_clock::time_point start) {
    Tick tick;
    {
        std::lock_guard lock(mutex_);
        const auto found = tasks_.find(generation);
        if (found == tasks_.end()) return;
        if (!hasCurrent_ || generation != generation_) {
            tasks_.erase(found);
            return;
        }
        found->second = nullptr; // in flight: nothing to cancel until it reports back
        ++wakes_;
        tick = tick_;
    }
    std::weak_ptr<DateTimeHeartbeat> weak = weak_from_this();
    auto done = [weak, generation, start] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex_);
        const auto found = self->tasks_.find(generation);
        if (found == self->tasks_.end()) return;
        if (!self->running_ || !self->enabled_ || !self->hasCurrent_ || generation != self->generation_) {
            self->tasks_.erase(found);
            return;
        }
        self->scheduleLocked(generation, start);
    };
    if (!tick) {
        done();
        return;
    }
    tick([weak, generation] {
        auto self = weak.lock();
        return self && self->isCurrent(generation);
    }, std::move(done));
}

bool DateTimeHeartbeat::isCurrent(std::int64_t generation) const {
    std::lock_guard lock(mutex_);
    return running_ && enabled_ && hasCurrent_ && generation_ == generation;
}

} // namespace kestrin
