// The process's one freewheeler thread: frames are processed and strict
// timers tick on it, one at a time and in the order they arrive.

#include "tamsel/Freewheeler.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <thread>

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tamsel {

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double referenceDateOffset = 978307200.0;
// Cannot clash with a timer's key, because timer ids start at 1.
constexpr std::uint64_t wakeKey = 0;

// Other threads hand work over through jobs_ under mutex_ and wake the epoll loop with an eventfd.
// Timers are added, fired and removed on the loop's own thread, which is why timers_ has no lock.
class FreewheelThread final : public FreewheelScheduler {
public:
    FreewheelThread() {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = wakeKey;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        // Started last, because run uses both descriptors straight away.
        thread_ = std::thread([this] { run(); });
    }

    ~FreewheelThread() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        signal();
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            // run returns only once the queue is empty, so jobs already queued still finish before
            // the join ends and the descriptors are closed.
            thread_.join();
        }
        for (auto& [id, timer] : timers_) {
            ::close(timer.fd);
        }
        ::close(wake_);
        ::close(epoll_);
    }

    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    // Takes the time's age on the steady clock from the current wall clock, so a time 2 s ago
    // gives the wall time minus 2 s and a future time gives a later one. Adjusting the system
    // clock between calls shifts the result.
    double referenceDateSeconds(TimePoint time) const override {
        const auto wall = std::chrono::system_clock::now() -
                          std::chrono::duration_cast<std::chrono::system_clock::duration>(now() - time);
        return std::chrono::duration<double>(wall.time_since_epoch()).count() - referenceDateOffset;
    }

    // Blocks until the work has run on the thread, and rethrows in the caller whatever it threw.
    void sync(const std::function<void()>& work) override {
        // Called on the thread itself, the work runs at once, ahead of queued jobs; queueing it
        // would wait for a loop that is busy waiting.
        if (std::this_thread::get_id() == thread_.get_id()) {
            work();
            return;
        }
        // Lives on the caller's stack and is queued by pointer, which holds because the caller
        // stays here until done is set.
        Job job{&work, false, nullptr};
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
        }
        signal();
        std::unique_lock lock(mutex_);
        // The predicate also covers a job that finished before the wait began, when its
        // notification has already gone by.
        done_.wait(lock, [&] { return job.done; });
        if (job.failure) {
            std::rethrow_exception(job.failure);
        }
    }

    // Returns 0 when the timer could not be set up; otherwise tick runs on the thread until
    // cancelTimer.
    TimerId startTimer(TimePoint firstDeadline, std::chrono::nanoseconds interval, std::function<void()> tick) override {
        TimerId id = 0;
        sync([&] {
            int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
            if (fd < 0) {
                return;
            }
            itimerspec schedule{};
            // A zero interval leaves the timer firing just once. Otherwise it is split in two:
            // 2500000000 ns is 2 s and 500000000 ns.
            schedule.it_interval.tv_sec = static_cast<time_t>(interval.count() / 1000000000);
            schedule.it_interval.tv_nsec = static_cast<long>(interval.count() % 1000000000);
            // steady_clock is CLOCK_MONOTONIC; a deadline that has passed fires at once.
            const auto first = std::max<std::int64_t>(
                1, std::chrono::duration_cast<std::chrono::nanoseconds>(firstDeadline.time_since_epoch()).count());
            // first is at least 1 because an all-zero it_value would disarm the timer instead of
            // firing it.
            schedule.it_value.tv_sec = static_cast<time_t>(first / 1000000000);
            schedule.it_value.tv_nsec = static_cast<long>(first % 1000000000);
            id = ++lastTimer_;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id;
            if (::timerfd_settime(fd, TFD_TIMER_ABSTIME, &schedule, nullptr) != 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
                ::close(fd);
                id = 0;
                return;
            }
            // Events are read on this same thread, so none can be handled before the entry exists.
            timers_.emplace(id, Timer{fd, std::move(tick)});
        });
        return id;
    }

    // Waits its turn on the thread, so a caller elsewhere knows that no tick is running or will
    // follow once this returns. An unknown or already cancelled id is ignored.
    void cancelTimer(TimerId timer) override {
        sync([&] {
            auto found = timers_.find(timer);
            if (found == timers_.end()) {
                return;
            }
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, found->second.fd, nullptr);
            ::close(found->second.fd);
            timers_.erase(found);
        });
    }

private:
    struct Job {
        const std::function<void()>* work;
        bool done = false;
        std::exception_ptr failure;
    };
    struct Timer {
        int fd;
        std::function<void()> tick;
    };

    // The eventfd adds up writes, so several signals may cause a single wake; nothing is lost,
    // because runJobs empties the whole queue.
    void signal() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    }

    void run() {
        // Thread names are limited to 15 bytes; the queue's label is freewheelerQueueLabel.
        ::pthread_setname_np(::pthread_self(), "TamselFreewheel");
        epoll_event events[16];
        for (;;) {
            // An interrupted wait returns -1, which skips the event loop and goes on to the jobs.
            int count = ::epoll_wait(epoll_, events, 16, -1);
            for (int i = 0; i < count; ++i) {
                // epoll_event is packed: copy the key out before taking a reference to it.
                const std::uint64_t key = events[i].data.u64;
                if (key == wakeKey) {
                    std::uint64_t value;
                    // Resets the counter; left unread, it would make epoll_wait return at once
                    // every time.
                    [[maybe_unused]] auto read = ::read(wake_, &value, sizeof value);
                    continue;
                }
                // A timer cancelled by an earlier event of this batch is gone from the map.
                auto found = timers_.find(key);
                if (found == timers_.end()) {
                    continue;
                }
                std::uint64_t expirations = 0;
                if (::read(found->second.fd, &expirations, sizeof expirations) > 0 && expirations > 0) {
                    // Missed ticks are coalesced into one, as a dispatch timer does.
                    auto tick = found->second.tick;
                    // Calls a copy, because a tick may cancel its own timer and so erase the
                    // stored function while it runs.
                    try {
                        tick();
                    } catch (...) {
                        // A receiver's failure must not end the thread every freewheeler shares.
                    }
                }
            }
            // Runs after the whole batch, so timers due in a pass tick before the queued jobs.
            if (!runJobs()) {
                return;
            }
        }
    }

    // False once the thread is to stop.
    bool runJobs() {
        for (;;) {
            Job* job = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) {
                    // stopping_ counts only when the queue is empty, so no queued caller is left
                    // waiting.
                    return !stopping_;
                }
                job = jobs_.front();
                jobs_.pop_front();
            }
            std::exception_ptr failure;
            // The mutex is free while the work runs, so other threads can go on queueing.
            try {
                (*job->work)();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                job->failure = failure;
                // Once done is visible the caller may return and its Job vanish, so failure is
                // stored first and the job is not touched after this block.
                job->done = true;
            }
            // Callers share one condition variable, so all are woken and each checks its own job.
            done_.notify_all();
        }
    }

    int epoll_ = -1;
    int wake_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    std::map<TimerId, Timer> timers_; // on the thread only
    TimerId lastTimer_ = 0;
};

} // namespace

std::shared_ptr<FreewheelScheduler> FreewheelScheduler::shared() {
    // Built on the first call, once even if several threads race; the static reference keeps the
    // thread alive until static destruction.
    static const std::shared_ptr<FreewheelScheduler> scheduler = std::make_shared<FreewheelThread>();
    return scheduler;
}

} // namespace tamsel
