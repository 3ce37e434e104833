#include "foundation/SerialQueue.h"

#include "foundation/Log.h"
#include "foundation/QueueLabels.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrin {

namespace {
void logFailure(std::string_view label, std::exception_ptr failure) noexcept {
    try {
        std::string text = "an exception that is not a standard exception";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            text = Log::escaped(e.what());
        } catch (...) {
        }
        Log::systemError(fmt::format("Work on queue {} failed: {}", Log::escaped(label), text));
    } catch (...) {
        // Out of memory while reporting: the queue still goes on.
    }
}
} // namespace

class SerialQueuePool;

namespace {
// Every pool that may still have threads, so that the end of the program
// can end them all; left to the process on purpose, since pools are let go
// of until the very end.
struct PoolRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<SerialQueuePool>> pools;
    bool threadsEnded = false;
};
PoolRegistry& poolRegistry() {
    static auto* registry = new PoolRegistry;
    return *registry;
}
// Work that reaches a queue once its threads are gone runs on the caller,
// one piece at a time.
std::recursive_mutex& endedWorkMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}
} // namespace

namespace {
// On a thread of the shared pool: the name it shows now, which follows the
// queue whose work it runs (renamed only when the queue changes).
thread_local std::optional<ThreadName> sharedThreadName;
void nameFollowsQueue(const ThreadName& name) noexcept { sharedThreadName = name; }
thread_local bool poolThread = false;
} // namespace

class SerialQueuePool {
public:
    // With one thread, asio is told so: the thread that wakes from the socket
    // wait then runs the completion itself. With more, the waking thread
    // first wakes another to take over the wait (a futex call and a context
    // switch per wake-up), so that a long completion never holds up the
    // others.
    // Its threads are named after label; those of a pool that queues share
    // take the name of each queue whose work they run.
    SerialQueuePool(unsigned threads, std::string_view label, bool namedPerQueue)
        : context_(threads == 1 ? 1 : ASIO_CONCURRENCY_HINT_DEFAULT), guard_(asio::make_work_guard(context_)),
          singleThread_(threads == 1) {
        threads_.reserve(threads);
        const ThreadName name(label);
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this, name, namedPerQueue] {
                name.apply();
                poolThread = true;
                if (namedPerQueue) nameFollowsQueue(name);
                run();
            });
        }
    }

    // Never runs on one of the pool's own threads (see ~SerialQueue).
    ~SerialQueuePool() { endThreads(); }

    // A pool made once the program has ended the queues' threads never
    // starts any.
    static std::shared_ptr<SerialQueuePool> make(unsigned threads, std::string_view label, bool namedPerQueue = false) {
        auto& registry = poolRegistry();
        std::lock_guard lock(registry.mutex);
        auto pool = std::make_shared<SerialQueuePool>(registry.threadsEnded ? 0u : threads, label, namedPerQueue);
        if (registry.threadsEnded) pool->ended_.store(true);
        std::erase_if(registry.pools, [](const auto& weak) { return weak.expired(); });
        registry.pools.push_back(pool);
        return pool;
    }

    // Stops the threads and waits for them; work not yet run never runs.
    void endThreads() {
        ended_.store(true);
        guard_.reset();
        context_.stop();
        for (auto& t : threads_) {
            if (t.joinable() && t.get_id() != std::this_thread::get_id()) {
                t.join();
            }
        }
    }
    bool threadsEnded() const noexcept { return ended_.load(); }

    bool runsOnThisThread() const noexcept {
        for (const auto& t : threads_) {
            if (t.get_id() == std::this_thread::get_id()) {
                return true;
            }
        }
        return false;
    }

    asio::io_context& context() noexcept { return context_; }
    bool isSingleThread() const noexcept { return singleThread_; }

    // Handlers posted straight to a queue's executor, outside async() and
    // bind(), have no queue boundary of their own: what escapes them is
    // caught here, and the thread goes back to work.
    void run() noexcept {
        for (;;) {
            try {
                context_.run();
                return;
            } catch (...) {
                logFailure("(unbound handler)", std::current_exception());
            }
        }
    }

    static std::shared_ptr<SerialQueuePool> shared() {
        static std::shared_ptr<SerialQueuePool> pool =
            make(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u), QueueLabels::sharedQueues, true);
        return pool;
    }

private:
    std::atomic<bool> ended_{false};
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    const bool singleThread_;
    std::vector<std::thread> threads_;
};

class SerialQueueTimer final : public RepeatingTimer, public std::enable_shared_from_this<SerialQueueTimer> {
public:
    SerialQueueTimer(std::shared_ptr<SerialQueue> queue, std::chrono::steady_clock::duration interval,
                     std::function<void()> work)
        : queue_(std::move(queue)), timer_(queue_->executor()), interval_(interval), work_(std::move(work)) {}

    void start() { arm(); }

    void cancel() override {
        if (cancelled_.exchange(true)) {
            return;
        }
        auto self = shared_from_this();
        asio::post(queue_->executor(), [self] { self->timer_.cancel(); });
    }

private:
    void arm() {
        timer_.expires_after(interval_);
        std::weak_ptr<SerialQueueTimer> weak = shared_from_this();
        timer_.async_wait(queue_->bind([weak](const std::error_code& ec) {
            auto self = weak.lock();
            if (!self || ec || self->cancelled_.load()) {
                return;
            }
            self->queue_->runGuarded(self->work_);
            if (!self->cancelled_.load()) {
                self->arm();
            }
        }));
    }

    std::shared_ptr<SerialQueue> queue_;
    asio::steady_timer timer_;
    std::chrono::steady_clock::duration interval_;
    std::function<void()> work_;
    std::atomic<bool> cancelled_{false};
};

namespace {
thread_local SerialQueue* currentQueue = nullptr;

struct TimerHolder final : RepeatingTimer {
    std::shared_ptr<SerialQueueTimer> timer;
    ~TimerHolder() override { timer->cancel(); }
    void cancel() override { timer->cancel(); }
};
} // namespace

SerialQueue::Scope::Scope(SerialQueue* queue) noexcept : previous_(currentQueue) {
    currentQueue = queue;
    if (sharedThreadName && queue && !(*sharedThreadName == queue->threadName_)) {
        queue->threadName_.apply();
        sharedThreadName = queue->threadName_;
    }
}
SerialQueue::Scope::~Scope() { currentQueue = previous_; }

SerialQueue::SerialQueue(std::string label, std::shared_ptr<SerialQueuePool> pool)
    : label_(std::move(label)), threadName_(label_), pool_(std::move(pool)), strand_(asio::make_strand(pool_->context())) {}

SerialQueue::~SerialQueue() {
    strand_.reset();
    // The last reference to a pool can be dropped by work running on one of
    // its threads; a thread cannot join itself, so another one ends the pool
    // once this work has returned. Another queue of the same pool may let go
    // of it at any moment (the shared pool's own reference goes at exit), so
    // the count read here cannot tell whether this reference is the last: a
    // queue dropped on a thread of its pool always hands its reference over.
    if (pool_->runsOnThisThread()) {
        std::thread([pool = std::move(pool_)]() mutable { pool.reset(); }).detach();
    }
}

std::shared_ptr<SerialQueue> SerialQueue::make(std::string label, Kind kind) {
    auto pool = kind == Kind::shared ? SerialQueuePool::shared() : SerialQueuePool::make(1, label);
    return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(label), std::move(pool)));
}

std::shared_ptr<SerialQueue> SerialQueue::sharingThreads(std::string label, const SerialQueue& host) {
    return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(label), host.pool_));
}

std::shared_ptr<SerialQueue> SerialQueue::named(const std::string& label, Kind kind) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<SerialQueue>> queues;
    std::lock_guard lock(mutex);
    auto& entry = queues[label];
    if (!entry) {
        entry = make(label, kind);
    }
    return entry;
}

void SerialQueue::reportFailure(std::exception_ptr failure) const noexcept { logFailure(label_, std::move(failure)); }

void SerialQueue::runGuarded(const std::function<void()>& work) const noexcept {
    try {
        work();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void SerialQueue::async(std::function<void()> work) {
    asio::post(*strand_, [self = shared_from_this(), work = std::move(work)] {
        Scope scope(self.get());
        self->runGuarded(work);
    });
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    if (pool_->threadsEnded()) {
        std::lock_guard lock(endedWorkMutex());
        Scope scope(this);
        work();
        return;
    }
    // The one thread that could run the work is this one, busy waiting.
    if (pool_->isSingleThread() && pool_->runsOnThisThread()) {
        const auto* caller = currentLabel();
        throw std::logic_error(fmt::format("sync onto queue {} from queue {} on the same thread would wait for ever",
                                           label_, caller ? *caller : std::string("(none)")));
    }
    // A mutex and a condition variable rather than a future, so that race
    // checkers see the hand-over of everything the work wrote.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    asio::post(*strand_, [&] {
        {
            Scope scope(this);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
                reportFailure(failure);
            }
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::shared_ptr<WorkItem> SerialQueue::asyncAfter(std::chrono::steady_clock::duration delay,
                                                  std::function<void()> work) {
    auto item = std::make_shared<WorkItem>();
    auto timer = std::make_shared<asio::steady_timer>(*strand_, delay);
    timer->async_wait([self = shared_from_this(), timer, item, work = std::move(work)](const std::error_code& ec) {
        if (ec || item->isCancelled()) {
            return;
        }
        Scope scope(self.get());
        self->runGuarded(work);
    });
    return item;
}

std::shared_ptr<RepeatingTimer> SerialQueue::scheduleRepeating(std::chrono::steady_clock::duration interval,
                                                               std::function<void()> work) {
    auto timer = std::make_shared<SerialQueueTimer>(shared_from_this(), interval, std::move(work));
    asio::post(*strand_, [timer] { timer->start(); });
    auto holder = std::make_shared<TimerHolder>();
    holder->timer = std::move(timer);
    return holder;
}

asio::any_io_executor SerialQueue::completionExecutor() const {
    if (pool_->isSingleThread()) return pool_->context().get_executor();
    return *strand_;
}

bool SerialQueue::hasOneThread() const noexcept { return pool_->isSingleThread(); }

bool SerialQueue::isCurrent() const noexcept { return currentQueue == this || (strand_ && strand_->running_in_this_thread()); }

const std::string* SerialQueue::currentLabel() noexcept { return currentQueue ? &currentQueue->label_ : nullptr; }

SerialQueue* SerialQueue::current() noexcept { return currentQueue; }

bool SerialQueue::isPoolThread() noexcept { return poolThread; }

void SerialQueue::endAllThreads() {
    std::vector<std::shared_ptr<SerialQueuePool>> pools;
    {
        auto& registry = poolRegistry();
        std::lock_guard lock(registry.mutex);
        registry.threadsEnded = true;
        for (const auto& weak : registry.pools) {
            if (auto pool = weak.lock()) pools.push_back(std::move(pool));
        }
    }
    for (const auto& pool : pools) pool->endThreads();
}

} // namespace kestrin
