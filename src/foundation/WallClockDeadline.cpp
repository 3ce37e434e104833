#include "foundation/WallClockDeadline.h"

#include <asio/posix/stream_descriptor.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace kestrin {

struct WallClockDeadline::Impl : std::enable_shared_from_this<Impl> {
    std::shared_ptr<SerialQueue> queue;
    std::function<void(TimePoint)> expired;
    // The timer descriptor, on the wall clock with absolute times.
    std::optional<asio::posix::stream_descriptor> timer;
    bool armed = false;
    // A wait is queued in the loop (or its completion is on its way).
    bool waiting = false;
    TimePoint at{};

    void set(TimePoint t) {
        // A zero value would disarm the timer instead of expiring at once.
        const auto ns = std::max<std::int64_t>(t.time_since_epoch().count(), 1);
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        ::timerfd_settime(timer->native_handle(), TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    void unset() {
        // Also clears an expiry not yet seen, so a stale readiness finds
        // nothing armed.
        itimerspec spec{};
        ::timerfd_settime(timer->native_handle(), 0, &spec, nullptr);
    }

    // The loop reports the descriptor readable only to a wait already
    // queued (its readiness comes as an edge), so the wait is queued before
    // the timer is set, never after.
    void wait() {
        if (waiting) return;
        waiting = true;
        timer->async_wait(asio::posix::stream_descriptor::wait_read,
                          queue->bind([weak = weak_from_this()](const std::error_code& ec) {
                              if (auto self = weak.lock()) self->readable(ec);
                          }));
    }

    // The timer of the wall clock with an absolute time expires only once
    // that clock has reached it, so an expiry is never early; the reading
    // here is checked all the same, since a setting made after an expiry
    // leaves that expiry's readiness on its way.
    void readable(const std::error_code& ec) {
        waiting = false;
        if (ec || !armed) return;
        const TimePoint seen = now();
        if (seen < at) {
            // Stale, or the clock stepped back: wait again, and set the timer
            // anew so that its expiry reaches the wait now queued.
            wait();
            set(at);
            return;
        }
        armed = false;
        expired(seen);
    }

    void arm(TimePoint when) {
        at = when;
        armed = true;
        wait();
        set(when);
    }

    void disarm() {
        if (!armed) return;
        armed = false;
        unset();
    }
};

WallClockDeadline::WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint)> expired)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = std::move(queue);
    impl_->expired = std::move(expired);
    const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    // Joins the queue's loop here, so that the first arming pays no more
    // than the others.
    impl_->timer.emplace(impl_->queue->completionExecutor(), fd);
}

WallClockDeadline::~WallClockDeadline() {
    // A wait still outstanding completes as cancelled and finds the state gone.
    impl_->armed = false;
    std::error_code ignored;
    impl_->timer->close(ignored);
}

void WallClockDeadline::armAt(TimePoint at) { impl_->arm(at); }

void WallClockDeadline::disarm() { impl_->disarm(); }

bool WallClockDeadline::isArmed() const noexcept { return impl_->armed; }

WallClockDeadline::TimePoint WallClockDeadline::armedAt() const noexcept { return impl_->at; }

WallClockDeadline::TimePoint WallClockDeadline::now() noexcept { return std::chrono::system_clock::now(); }

} // namespace kestrin
