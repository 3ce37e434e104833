#pragma once

#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kestrin {

// A serial queue with the clock its deadlines are read on. The NDI source
// paces its passes by absolute deadlines on this clock, which is also the
// host clock its sample times are stamped in; tests put every queue on one
// virtual clock. Any thread may post.
class NDITaskQueue {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~NDITaskQueue() = default;
    virtual const std::string& label() const = 0;
    virtual Clock::time_point now() const = 0;
    virtual void async(std::function<void()> work) = 0;
    // Inline when already on the queue; otherwise waits until the work has run.
    virtual void sync(const std::function<void()>& work) = 0;
    // Runs the work at the deadline unless the item is cancelled first.
    virtual std::shared_ptr<WorkItem> asyncAt(Clock::time_point deadline, std::function<void()> work) = 0;
};

// The queues and main-thread hop the NDI source runs on.
struct NDIQueues {
    // A fresh serial queue under the label (each receiver has its own).
    std::function<std::shared_ptr<NDITaskQueue>(const std::string& label)> make;
    // The engine's capture queue, shared with the other sources.
    std::shared_ptr<NDITaskQueue> capture;
    // Later on the main thread.
    std::function<void(std::function<void()>)> postToMain;

    // SerialQueues on the steady clock, the engine's "app.kestrinhq.Kestrin.videoCapture"
    // queue, and the foundation's main queue.
    static NDIQueues live();
};

// A SerialQueue seen as an NDITaskQueue, on the steady clock.
std::shared_ptr<NDITaskQueue> makeNDITaskQueue(std::shared_ptr<SerialQueue> queue);

} // namespace kestrin
