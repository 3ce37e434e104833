#pragma once

#include <mutex>
#include <vector>

namespace kestrin::test {

// What a fake widget handler was given, in order: written on the feeds'
// queue, read by the test thread.
template <class T>
class RecordedUpdates {
public:
    void add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
    }
    std::vector<T> all() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> values_;
};

} // namespace kestrin::test
