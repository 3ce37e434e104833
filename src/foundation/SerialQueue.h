#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include "foundation/ThreadNames.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace kestrin {

class SerialQueuePool;
class SerialQueueTimer;

// A scheduled piece of work that can be cancelled before it runs. Its flag is
// atomic: any thread may cancel it.
class WorkItem {
public:
    void cancel() noexcept { cancelled_.store(true, std::memory_order_release); }
    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> cancelled_{false};
};

// A repeating timer on a queue; stops when cancelled or destroyed. The timer
// lives on its queue; any thread may cancel it.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void cancel() = 0;
};

// Serial execution of work in submission order, on a strand of a small shared
// pool of threads or on a thread of its own. Code running on a queue can read
// the queue's label (log lines show it). An exception that escapes work is
// caught at the queue, logged with the queue's label, and the next work runs.
// The queue itself holds no state but its label: any thread may post to it.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    enum class Kind { shared, ownThread };
    using Executor = asio::strand<asio::io_context::executor_type>;

    // One queue per label for the whole process, made on first use.
    static std::shared_ptr<SerialQueue> named(const std::string& label, Kind kind = Kind::shared);
    // A fresh queue that is not registered under its label.
    static std::shared_ptr<SerialQueue> make(std::string label, Kind kind = Kind::shared);
    // A fresh queue, not registered, that runs on the threads of `host`. For
    // queues that hand each other work at a high rate: on a host with a
    // thread of its own, the hand-off never wakes another thread. A sync
    // from one onto another that shares its single thread would wait for
    // ever: it throws std::logic_error instead.
    static std::shared_ptr<SerialQueue> sharingThreads(std::string label, const SerialQueue& host);

    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const noexcept { return label_; }

    void async(std::function<void()> work);
    // Runs inline when already on this queue; otherwise waits until the work
    // has run. An exception of the work reaches the caller either way; when
    // the work ran for a caller on another thread it is logged at the queue
    // as well, and the queue goes on. Throws std::logic_error, running
    // nothing, when called from another queue on the same single thread.
    void sync(const std::function<void()>& work);
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::steady_clock::duration delay, std::function<void()> work);
    // First fire one interval from now.
    std::shared_ptr<RepeatingTimer> scheduleRepeating(std::chrono::steady_clock::duration interval,
                                                      std::function<void()> work);

    // For the end of the program, before the application object goes: ends
    // the threads of every queue, so that none outlives the per-thread data
    // Qt keeps for it (a thread that drew text holds a font cache of its
    // own). Work not yet run is dropped; afterwards async work is dropped
    // and sync work runs on the caller. Not to be called from a queue.
    static void endAllThreads();

    bool isCurrent() const noexcept;
    // The label of the queue whose work runs on this thread, or nullptr.
    static const std::string* currentLabel() noexcept;
    // This thread belongs to a queue pool, which gave it its name (log lines
    // then show the full label of the queue it runs rather than that name).
    static bool isPoolThread() noexcept;
    static SerialQueue* current() noexcept;

    // For sockets and timers whose completions must run on this queue. Wrap
    // their handlers with bind() so that they see the queue as current.
    Executor& executor() noexcept { return *strand_; }
    // The same, for a descriptor or timer that wakes the queue often: on a
    // queue whose threads are one, the loop's own executor, whose
    // completions run in turn with the queue's work (there is no other
    // thread to run them on) without the strand's hop; otherwise the strand.
    asio::any_io_executor completionExecutor() const;
    // The queue's threads are one: completions on the loop's own executor
    // run in turn with the queue's work.
    bool hasOneThread() const noexcept;

    template <class F>
    auto bind(F&& f) {
        return [self = shared_from_this(), f = std::forward<F>(f)](auto&&... args) mutable {
            static_assert(std::is_void_v<decltype(f(std::forward<decltype(args)>(args)...))>,
                          "a completion bound to a queue returns nothing: nobody could take its result");
            Scope scope(self.get());
            try {
                f(std::forward<decltype(args)>(args)...);
            } catch (...) {
                self->reportFailure(std::current_exception());
            }
        };
    }

    // Marks this thread as running on the queue for the life of the scope.
    class Scope {
    public:
        explicit Scope(SerialQueue* queue) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SerialQueue* previous_;
    };

private:
    SerialQueue(std::string label, std::shared_ptr<SerialQueuePool> pool);
    // Logs an exception that escaped work on this queue.
    void reportFailure(std::exception_ptr failure) const noexcept;
    // Runs the work, logging what escapes it.
    void runGuarded(const std::function<void()>& work) const noexcept;
    friend class SerialQueueTimer;

    std::string label_;
    // What a thread of the shared pool shows while it runs this queue's work.
    ThreadName threadName_;
    std::shared_ptr<SerialQueuePool> pool_;
    std::optional<Executor> strand_; // emptied first on destruction, before the pool may go
};

} // namespace kestrin
