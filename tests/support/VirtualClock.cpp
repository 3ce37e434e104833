#include "support/VirtualClock.h"

#include <algorithm>

namespace kestrin::test {
namespace {

class VirtualQueue final : public NDITaskQueue {
public:
    VirtualQueue(std::weak_ptr<VirtualClock> clock, std::string label) : clock_(std::move(clock)), label_(std::move(label)) {}
    const std::string& label() const override { return label_; }
    Clock::time_point now() const override { return clock_.lock()->now(); }
    void async(std::function<void()> work) override {
        const auto clock = clock_.lock();
        clock->schedule(label_, clock->now(), std::make_shared<WorkItem>(), std::move(work));
    }
    void sync(const std::function<void()>& work) override { work(); }
    std::shared_ptr<WorkItem> asyncAt(Clock::time_point deadline, std::function<void()> work) override {
        auto item = std::make_shared<WorkItem>();
        clock_.lock()->schedule(label_, deadline, item, std::move(work));
        return item;
    }

private:
    std::weak_ptr<VirtualClock> clock_;
    std::string label_;
};

} // namespace

// Far from the epoch, so that host times are large as on a running machine.
VirtualClock::VirtualClock() : origin_(Clock::time_point(std::chrono::hours(100))), now_(origin_) {}

std::shared_ptr<VirtualClock> VirtualClock::make() { return std::shared_ptr<VirtualClock>(new VirtualClock); }

std::int64_t VirtualClock::elapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - origin_).count();
}

void VirtualClock::schedule(const std::string& label, Clock::time_point at, std::shared_ptr<WorkItem> item,
                            std::function<void()> work) {
    entries_.push_back({at, sequence_++, label, std::move(item), std::move(work)});
}

bool VirtualClock::runNext(Clock::time_point limit) {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->at > limit) continue;
        if (next == entries_.end() || it->at < next->at || (it->at == next->at && it->sequence < next->sequence)) {
            next = it;
        }
    }
    if (next == entries_.end()) return false;
    Entry entry = std::move(*next);
    entries_.erase(next);
    if (entry.at > now_) now_ = entry.at;
    if (!entry.item->isCancelled()) entry.work();
    return true;
}

void VirtualClock::runDue() {
    while (runNext(now_)) {
    }
}

void VirtualClock::advanceTo(Clock::time_point time) {
    while (runNext(time)) {
    }
    if (time > now_) now_ = time;
}

std::size_t VirtualClock::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.item->isCancelled(); }));
}

std::vector<std::string> VirtualClock::pendingLabels() const {
    std::vector<std::string> labels;
    for (const auto& e : entries_) {
        if (!e.item->isCancelled()) labels.push_back(e.label);
    }
    return labels;
}

std::shared_ptr<NDITaskQueue> VirtualClock::makeQueue(const std::string& label) {
    return std::make_shared<VirtualQueue>(weak_from_this(), label);
}

NDIQueues VirtualClock::queues() {
    NDIQueues queues;
    queues.make = [weak = weak_from_this()](const std::string& label) { return weak.lock()->makeQueue(label); };
    queues.capture = makeQueue("capture");
    queues.postToMain = [main = makeQueue("main")](std::function<void()> work) { main->async(std::move(work)); };
    return queues;
}

} // namespace kestrin::test
