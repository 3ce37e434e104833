#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace brellow {

// An unbounded stream of values: any thread yields, any thread reads; after
// finish the reader gets what is left, then none.
template <typename T>
class CaptureStream {
public:
    void yield(T value) {
        std::function<void()> arrival;
        {
            std::lock_guard guard(lock_);
            if (finished_) return;
            pending_.push_back(std::move(value));
            arrival = arrival_;
        }
        arrived_.notify_all();
        if (arrival) arrival();
    }
    void finish() {
        {
            std::lock_guard guard(lock_);
            finished_ = true;
        }
        arrived_.notify_all();
    }
    bool isFinished() {
        std::lock_guard guard(lock_);
        return finished_;
    }
    // Waits for the next value; none once finished and drained.
    std::optional<T> next() {
        std::unique_lock guard(lock_);
        arrived_.wait(guard, [&] { return finished_ || !pending_.empty(); });
        return takeFront();
    }
    // The next value if one is waiting.
    std::optional<T> tryNext() {
        std::lock_guard guard(lock_);
        return takeFront();
    }
    // Called on the yielding thread after each value is queued, so that a
    // reader need not poll; none to stop.
    void setArrivalHandler(std::function<void()> handler) {
        std::lock_guard guard(lock_);
        arrival_ = std::move(handler);
    }

private:
    std::optional<T> takeFront() {
        if (pending_.empty()) return std::nullopt;
        T value = std::move(pending_.front());
        pending_.pop_front();
        return value;
    }

    std::mutex lock_;
    std::function<void()> arrival_;
    std::condition_variable arrived_;
    std::deque<T> pending_;
    bool finished_ = false;
};

} // namespace brellow
