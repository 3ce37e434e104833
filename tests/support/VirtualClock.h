#pragma once

#include "models/capture/ndi/NDITaskQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrin::test {

// Queues that run only when the test moves their shared virtual clock, all on
// the test's thread, in deadline order (then submission order). sync runs
// inline, as a serial queue would for a caller with nothing queued ahead.
class VirtualClock : public std::enable_shared_from_this<VirtualClock> {
public:
    using Clock = NDITaskQueue::Clock;

    static std::shared_ptr<VirtualClock> make();

    Clock::time_point now() const { return now_; }
    // Milliseconds since the clock was made.
    std::int64_t elapsedMilliseconds() const;
    // Runs all work due now, including work it queues for now.
    void runDue();
    // Moves to each due deadline in turn, running its work, up to the time.
    void advanceTo(Clock::time_point time);
    void advanceBy(Clock::duration duration) { advanceTo(now_ + duration); }
    // Work waiting that has not been cancelled, and its labels.
    std::size_t pendingCount() const;
    std::vector<std::string> pendingLabels() const;

    std::shared_ptr<NDITaskQueue> makeQueue(const std::string& label);
    // Fresh queues, a "capture" queue and a "main" queue, all on this clock.
    NDIQueues queues();

    void schedule(const std::string& label, Clock::time_point at, std::shared_ptr<WorkItem> item,
                  std::function<void()> work);

private:
    VirtualClock();
    bool runNext(Clock::time_point limit);

    struct Entry {
        Clock::time_point at;
        std::uint64_t sequence;
        std::string label;
        std::shared_ptr<WorkItem> item;
        std::function<void()> work;
    };
    Clock::time_point origin_;
    Clock::time_point now_;
    std::uint64_t sequence_ = 0;
    std::vector<Entry> entries_;
};

} // namespace kestrin::test
