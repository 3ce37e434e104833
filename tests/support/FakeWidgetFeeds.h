#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kestrin::test {

// The layout's side, reduced to a table of handlers per connection on a
// queue of the test's own.
class FakeWidgetFeeds : public ConnectionWidgetFeeds {
public:
    std::shared_ptr<SerialQueue> queue() const override { return queue_; }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const override {
        const auto found = feeds_.find(connectionId);
        return found == feeds_.end() ? std::vector<std::shared_ptr<ConnectionWidgetFeed>>{} : found->second;
    }
    // As the composition's does: moved by every change.
    std::uint64_t feedsVersion() const override { return version_; }
    // The pictures' gap; none unless set. Any thread.
    std::chrono::steady_clock::duration framePeriod() const override {
        return std::chrono::steady_clock::duration(period_.load());
    }
    void setFramePeriod(std::chrono::steady_clock::duration period) { period_ = period.count(); }
    // Any thread; installed on the queue.
    void add(const QUuid& connectionId, std::shared_ptr<ConnectionWidgetFeed> feed) {
        queue_->sync([&] {
            feeds_[connectionId].push_back(std::move(feed));
            ++version_;
        });
    }
    // Any thread; removed on the queue.
    void remove(const QUuid& connectionId, const std::shared_ptr<ConnectionWidgetFeed>& feed) {
        queue_->sync([&] {
            std::erase(feeds_[connectionId], feed);
            ++version_;
        });
    }

private:
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::make("test.WidgetFeeds");
    std::map<QUuid, std::vector<std::shared_ptr<ConnectionWidgetFeed>>> feeds_;
    std::atomic<std::uint64_t> version_{1};
    std::atomic<std::chrono::steady_clock::rep> period_{0};
};

} // namespace kestrin::test
