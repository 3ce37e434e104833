#include "models/capture/ndi/NDITaskQueue.h"

#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"

namespace kestrin {
namespace {

class SerialNDITaskQueue final : public NDITaskQueue {
public:
    explicit SerialNDITaskQueue(std::shared_ptr<SerialQueue> queue) : queue_(std::move(queue)) {}
    const std::string& label() const override { return queue_->label(); }
    Clock::time_point now() const override { return Clock::now(); }
    void async(std::function<void()> work) override { queue_->async(std::move(work)); }
    void sync(const std::function<void()>& work) override { queue_->sync(work); }
    std::shared_ptr<WorkItem> asyncAt(Clock::time_point deadline, std::function<void()> work) override {
        const auto delay = deadline - Clock::now();
        return queue_->asyncAfter(delay.count() > 0 ? delay : Clock::duration::zero(), std::move(work));
    }

private:
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace

std::shared_ptr<NDITaskQueue> makeNDITaskQueue(std::shared_ptr<SerialQueue> queue) {
    return std::make_shared<SerialNDITaskQueue>(std::move(queue));
}

NDIQueues NDIQueues::live() {
    NDIQueues queues;
    queues.make = [](const std::string& label) { return makeNDITaskQueue(SerialQueue::make(label)); };
    queues.capture = makeNDITaskQueue(SerialQueue::named(QueueLabels::videoCapture));
    queues.postToMain = [](std::function<void()> work) { kestrin::postToMain(std::move(work)); };
    return queues;
}

} // namespace kestrin
