#include "platform/WallClockDeadline.h"

#include <asio/error.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/system_timer.hpp>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace kestrin {

struct WallClockDeadline::Impl : std::enable_shared_from_this<Impl> {
    std::shared_ptr<SerialQueue> queue;
    std::function<void(TimePoint)> expired;
    // The timer descriptor, while one could be made and set.
    std::optional<asio::posix::stream_descriptor> descriptor;
    std::optional<asio::system_timer> fallback;
    std::uint64_t fallbackGeneration = 0;
    // A wait on the descriptor is outstanding; one serves every arming.
    bool waiting = false;
    bool armed = false;
    TimePoint at{};

    void open() {
        const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) return;
        descriptor.emplace(queue->executor());
        std::error_code ec;
        descriptor->assign(fd, ec);
        if (ec) {
            ::close(fd);
            descriptor.reset();
        }
    }

    void dropDescriptor() {
        descriptor.reset();
        waiting = false;
    }

    void startWait() {
        waiting = true;
        descriptor->async_wait(asio::posix::descriptor_base::wait_read,
                               queue->bind([weak = weak_from_this()](const std::error_code& ec) {
                                   if (auto self = weak.lock()) self->readable(ec);
                               }));
    }

    // The descriptor is never read: setting it again clears its expiry, and
    // the loop watches it edge-triggered.
    void readable(const std::error_code& ec) {
        waiting = false;
        if (ec) {
            if (ec == asio::error::operation_aborted || !descriptor) return;
            dropDescriptor();
            if (armed) armFallback();
            return;
        }
        if (!armed) return;
        auto seen = now();
        if (seen < at) {
            // An earlier arming's expiry. The current one is still to come,
            // unless it came while no wait was outstanding: the clock tells.
            startWait();
            seen = now();
            if (seen < at) return;
        }
        fire(seen);
    }

    void fire(TimePoint seen) {
        armed = false;
        expired(seen);
    }

    void arm(TimePoint when) {
        at = when;
        armed = true;
        if (descriptor) {
            // The wait goes first, so that no expiry can pass unseen.
            if (!waiting) startWait();
            itimerspec spec{};
            const auto ns = when.time_since_epoch().count();
            if (ns <= 0) {
                spec.it_value.tv_nsec = 1; // all zero would disarm it
            } else {
                spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            }
            if (::timerfd_settime(descriptor->native_handle(), TFD_TIMER_ABSTIME, &spec, nullptr) == 0) return;
            dropDescriptor();
        }
        armFallback();
    }

    void armFallback() {
        if (!fallback) fallback.emplace(queue->executor());
        fallback->expires_at(std::chrono::time_point_cast<std::chrono::system_clock::duration>(at));
        fallback->async_wait(queue->bind([weak = weak_from_this(), generation = ++fallbackGeneration](
                                             const std::error_code& ec) {
            auto self = weak.lock();
            if (!self || ec || generation != self->fallbackGeneration || !self->armed) return;
            // The wall clock may have stepped back meanwhile.
            const auto seen = now();
            if (seen < self->at) {
                self->armFallback();
                return;
            }
            self->fire(seen);
        }));
    }

    void disarm() {
        if (!armed) return;
        armed = false;
        if (descriptor) {
            const itimerspec none{};
            ::timerfd_settime(descriptor->native_handle(), 0, &none, nullptr);
        }
        if (fallback) {
            ++fallbackGeneration;
            fallback->cancel();
        }
    }
};

WallClockDeadline::WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint)> expired)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = std::move(queue);
    impl_->expired = std::move(expired);
    impl_->open();
}

WallClockDeadline::~WallClockDeadline() {
    // A wait still outstanding finds the state gone.
    impl_->armed = false;
    impl_->dropDescriptor();
    impl_->fallback.reset();
}

void WallClockDeadline::armAt(TimePoint at) { impl_->arm(at); }

void WallClockDeadline::disarm() { impl_->disarm(); }

bool WallClockDeadline::isArmed() const noexcept { return impl_->armed; }

WallClockDeadline::TimePoint WallClockDeadline::armedAt() const noexcept { return impl_->at; }

WallClockDeadline::TimePoint WallClockDeadline::now() noexcept { return std::chrono::system_clock::now(); }

} // namespace kestrin
