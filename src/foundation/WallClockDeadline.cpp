#include "foundation/WallClockDeadline.h"

#include <asio/bind_executor.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/basic_stream_descriptor.hpp>

#include <sys/timerfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include <system_error>
#include <utility>

namespace kestrin {

struct WallClockDeadline::Impl : std::enable_shared_from_this<Impl> {
    // On the loop's own executor type rather than the type-erased one, so
    // that a completion calls no executor through a table.
    using Descriptor = asio::posix::basic_stream_descriptor<asio::io_context::executor_type>;

    std::shared_ptr<SerialQueue> queue;
    // On a queue of one thread the expiries run straight from the loop;
    // otherwise through the queue's strand.
    bool oneThread = false;
    std::function<void(TimePoint)> expired;
    std::optional<Descriptor> descriptor;
    // A wait on the descriptor is outstanding, or its completion on its way.
    bool waiting = false;
    bool armed = false;
    TimePoint at{};

    // Sets the descriptor's expiry on the wall clock; none disarms it. A
    // time already past expires at once.
    void setDescriptor(std::optional<TimePoint> when) {
        itimerspec spec{};
        if (when) {
            // The epoch's first nanosecond for any time before it, which the
            // descriptor takes as past rather than as "disarm".
            const auto nanos = std::max<std::int64_t>(when->time_since_epoch().count(), 1);
            spec.it_value.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
        }
        if (timerfd_settime(descriptor->native_handle(), TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_settime");
    }

    // The loop reports an expiry only to a wait already outstanding, so a
    // wait is started before every setting: an expiry seen while no wait
    // was outstanding has a completion still on its way, which reads the
    // clock and, if its time is not yet reached, waits and sets it again.
    void wait() {
        if (waiting) return;
        waiting = true;
        auto completion = queue->bind([weak = weak_from_this()](const std::error_code& ec) {
            if (auto self = weak.lock()) self->ready(ec);
        });
        if (oneThread)
            descriptor->async_wait(Descriptor::wait_read, std::move(completion));
        else
            descriptor->async_wait(Descriptor::wait_read, asio::bind_executor(queue->executor(), std::move(completion)));
    }

    // The descriptor's clock is the wall clock, so an expiry is never early;
    // a completion for an earlier setting finds the time still ahead.
    void ready(const std::error_code& ec) {
        waiting = false;
        if (ec || !armed) return;
        const TimePoint seen = now();
        if (seen < at) {
            wait();
            setDescriptor(at);
            return;
        }
        armed = false;
        expired(seen);
    }

    void arm(TimePoint when) {
        at = when;
        armed = true;
        wait();
        setDescriptor(when);
    }

    void disarm() {
        if (!armed) return;
        armed = false;
        setDescriptor(std::nullopt);
    }
};

WallClockDeadline::WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint)> expired)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = std::move(queue);
    impl_->expired = std::move(expired);
    impl_->oneThread = impl_->queue->hasOneThread();
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    impl_->descriptor.emplace(impl_->queue->executor().get_inner_executor(), fd);
}

WallClockDeadline::~WallClockDeadline() {
    // Closing the descriptor ends the outstanding wait; its completion finds
    // the state gone or the error.
    impl_->armed = false;
    std::error_code ignored;
    impl_->descriptor->close(ignored);
}

void WallClockDeadline::armAt(TimePoint at) { impl_->arm(at); }

void WallClockDeadline::disarm() { impl_->disarm(); }

bool WallClockDeadline::isArmed() const noexcept { return impl_->armed; }

WallClockDeadline::TimePoint WallClockDeadline::armedAt() const noexcept { return impl_->at; }

WallClockDeadline::TimePoint WallClockDeadline::now() noexcept { return std::chrono::system_clock::now(); }

} // namespace kestrin
