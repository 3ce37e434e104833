#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

// Trailing-edge coalescing: only the last action of a burst runs, on the main
// thread, once the burst has been quiet for the interval. The wait counts
// time the computer spends asleep. Destroying or cancelling drops a pending action.
// Its state is shared under a mutex with a notifier on the main thread: any
// thread may debounce or cancel.
class Debouncer {
public:
    explicit Debouncer(std::chrono::nanoseconds interval);
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    std::chrono::nanoseconds interval() const noexcept { return interval_; }

    // Any thread; returns at once and never runs the action itself.
    void debounce(std::function<void()> action);
    void cancel();
    // Main thread: runs the pending action now, if there is one, instead of
    // at the end of the quiet interval.
    void runPendingNow();

    struct State;

private:
    std::chrono::nanoseconds interval_;
    std::shared_ptr<State> state_;
};

// Objects that own an interaction debouncer.
class Debounce {
public:
    virtual ~Debounce() = default;
    virtual Debouncer& interactionDebouncer() = 0;
    void debounce(std::function<void()> action) { interactionDebouncer().debounce(std::move(action)); }
};

} // namespace kestrin
