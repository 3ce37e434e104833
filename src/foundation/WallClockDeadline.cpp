#include "foundation/WallClockDeadline.h"

#include <asio/basic_waitable_timer.hpp>
#include <asio/bind_executor.hpp>
#include <asio/io_context.hpp>

#include <array>
#include <cstdint>
#include <system_error>
#include <utility>

namespace kestrin {

struct WallClockDeadline::Impl : std::enable_shared_from_this<Impl> {
    // On the loop's own executor type rather than the type-erased one, so
    // that an expiry's completion calls no executor through a table.
    using LoopTimer = asio::basic_waitable_timer<std::chrono::system_clock, asio::wait_traits<std::chrono::system_clock>,
                                                 asio::io_context::executor_type>;
    struct Timer {
        explicit Timer(const asio::io_context::executor_type& executor) : timer(executor) {}
        LoopTimer timer;
        TimePoint target{};
        bool set = false;
        // Moves on at every setting, so that an expiry already on its way
        // for an earlier setting finds itself stale.
        std::uint64_t generation = 0;
    };

    std::shared_ptr<SerialQueue> queue;
    // On a queue of one thread the expiries run straight from the loop;
    // otherwise through the queue's strand.
    bool oneThread = false;
    std::function<void(TimePoint)> expired;
    std::array<std::optional<Timer>, 2> timers;
    bool armed = false;
    TimePoint at{};

    bool holds(int i, TimePoint t) const { return timers[i]->set && timers[i]->target == t; }

    void set(int i, TimePoint t) {
        auto& timer = *timers[i];
        timer.target = t;
        timer.set = true;
        // Setting the expiry cancels a wait still outstanding, whose
        // completion then finds the generation moved on.
        timer.timer.expires_at(std::chrono::time_point_cast<std::chrono::system_clock::duration>(t));
        auto completion = queue->bind([weak = weak_from_this(), i, generation = ++timer.generation](
                                          const std::error_code& ec) {
            if (ec) return;
            if (auto self = weak.lock()) self->timerExpired(i, generation);
        });
        if (oneThread)
            timer.timer.async_wait(std::move(completion));
        else
            timer.timer.async_wait(asio::bind_executor(queue->executor(), std::move(completion)));
    }

    void unset(int i) {
        auto& timer = *timers[i];
        if (!timer.set) return;
        timer.set = false;
        ++timer.generation;
        timer.timer.cancel();
    }

    // The loop's timer of the system clock runs a wait only once that clock
    // has reached its expiry, so an expiry is never early.
    void timerExpired(int i, std::uint64_t generation) {
        auto& timer = *timers[i];
        if (generation != timer.generation) return;
        timer.set = false;
        if (!armed) return;
        const TimePoint seen = now();
        if (seen < at) return; // the other timer's time; this one's is still to come
        armed = false;
        expired(seen);
    }

    void arm(TimePoint when, std::optional<TimePoint> after) {
        at = when;
        armed = true;
        const bool hasThen = after && when < *after;
        const TimePoint then = hasThen ? *after : when;
        // The timer that holds `when` keeps it, the other takes `then`; a
        // timer holding neither is let go, lest it wake the loop for nothing.
        int forWhen = holds(0, when) ? 0 : holds(1, when) ? 1 : -1;
        int forThen = !hasThen ? -1 : holds(0, then) ? 0 : holds(1, then) ? 1 : -1;
        if (forWhen < 0) forWhen = forThen == 0 ? 1 : 0;
        if (!holds(forWhen, when)) set(forWhen, when);
        if (!hasThen) {
            unset(1 - forWhen);
        } else if (forThen < 0) {
            set(1 - forWhen, then);
        }
    }

    void disarm() {
        armed = false;
        unset(0);
        unset(1);
    }
};

WallClockDeadline::WallClockDeadline(std::shared_ptr<SerialQueue> queue, std::function<void(TimePoint)> expired)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = std::move(queue);
    impl_->expired = std::move(expired);
    impl_->oneThread = impl_->queue->hasOneThread();
    const auto executor = impl_->queue->executor().get_inner_executor();
    for (auto& timer : impl_->timers) timer.emplace(executor);
}

WallClockDeadline::~WallClockDeadline() {
    // A wait still outstanding finds the state gone.
    impl_->disarm();
}

void WallClockDeadline::armAt(TimePoint at, std::optional<TimePoint> then) { impl_->arm(at, then); }

void WallClockDeadline::disarm() { impl_->disarm(); }

bool WallClockDeadline::isArmed() const noexcept { return impl_->armed; }

WallClockDeadline::TimePoint WallClockDeadline::armedAt() const noexcept { return impl_->at; }

WallClockDeadline::TimePoint WallClockDeadline::now() noexcept { return std::chrono::system_clock::now(); }

} // namespace kestrin
