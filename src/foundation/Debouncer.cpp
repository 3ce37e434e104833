#include "foundation/Debouncer.h"

#include "foundation/MainQueue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace kestrin {

// Shared by the debouncer and its main-thread notifier, so either may go
// first. The timer and the notifier exist only once something was scheduled.
struct Debouncer::State {
    std::mutex mutex;
    int timer = -1;                     // timerfd on CLOCK_BOOTTIME: the wait counts time asleep
    QSocketNotifier* notifier = nullptr; // main thread only; set under the lock
    bool notifierRequested = false;
    bool alive = true;                   // false once the debouncer is destroyed
    int activations = 0;                 // main thread only: depth of notifier callbacks
    std::function<void()> pending;       // newest action wins
    std::uint64_t generation = 0;        // bumped by every debounce and cancel
    // A burst moves the deadline on every call; the timer is set only when it
    // is idle (or the deadline moved earlier). When it fires before the
    // deadline it is set again for the rest, so a burst costs one system call
    // per interval, not one per call.
    std::chrono::nanoseconds deadline{0}; // on CLOCK_BOOTTIME
    std::chrono::nanoseconds armedFor{0};
    bool armed = false;

    ~State() {
        if (timer >= 0) {
            ::close(timer);
        }
    }
};

namespace {

void armTimer(int timer, std::chrono::nanoseconds interval) {
    // A zero value would disarm the timer instead of firing at once.
    const auto wait = std::max(interval, std::chrono::nanoseconds(1));
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    spec.it_value.tv_nsec = static_cast<long>((wait % std::chrono::seconds(1)).count());
    ::timerfd_settime(timer, 0, &spec, nullptr);
}

// CLOCK_BOOTTIME is read through the vDSO: no system call.
std::chrono::nanoseconds bootTime() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void disarmTimer(int timer) {
    // Re-arming also resets the expiry count, so a fired but unread timer no
    // longer reads as fired.
    itimerspec spec{};
    ::timerfd_settime(timer, 0, &spec, nullptr);
}

// Main thread: the timer fired. The read and the hand-over of the pending
// action happen under the lock that debounce re-arms under, so an action
// scheduled after the expiry is never taken early.
void onTimerReadable(const std::shared_ptr<Debouncer::State>& state) {
    std::function<void()> action;
    QPointer<QSocketNotifier> notifier;
    {
        std::lock_guard lock(state->mutex);
        if (!state->alive || state->timer < 0) {
            return;
        }
        std::uint64_t expirations = 0;
        if (::read(state->timer, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) {
            return; // re-armed after it fired: the newer wait is still running
        }
        state->armed = false;
        const auto now = bootTime();
        if (state->pending && now < state->deadline) {
            // Calls since the timer was set moved the deadline on.
            armTimer(state->timer, state->deadline - now);
            state->armed = true;
            state->armedFor = state->deadline;
            return;
        }
        action = std::move(state->pending);
        state->pending = nullptr;
        notifier = state->notifier;
    }
    if (!action) {
        return;
    }
    // One action at a time, also when the action runs a nested event loop.
    if (notifier) {
        notifier->setEnabled(false);
    }
    ++state->activations;
    action();
    --state->activations;
    if (notifier) {
        notifier->setEnabled(true);
    }
}

// Main thread. Deleting the notifier drops its connection and with it the
// state's last owner, which closes the timer.
void releaseNotifier(const std::shared_ptr<Debouncer::State>& state, QSocketNotifier* notifier) {
    if (state->activations > 0) {
        notifier->deleteLater(); // its own callback is still on the stack
    } else {
        delete notifier;
    }
}

// Main thread: watch the timer unless the debouncer is already gone.
void createNotifier(const std::shared_ptr<Debouncer::State>& state) {
    std::lock_guard lock(state->mutex);
    if (!state->alive || state->notifier || state->timer < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(state->timer, QSocketNotifier::Read, QCoreApplication::instance());
    // The connection keeps the state (and so the descriptor) alive for as long
    // as the notifier watches it.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [state] { onTimerReadable(state); });
    state->notifier = notifier;
}

// Without a timer descriptor (the process ran out of them) the wait falls back
// to a main-thread timer, which does not count time asleep; the action still
// runs, so no edit or save is lost. Only the newest generation fires.
void scheduleFallback(const std::shared_ptr<Debouncer::State>& state, std::uint64_t generation,
                      std::chrono::nanoseconds interval) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(interval);
    postToMain([state, generation, wait] {
        QTimer::singleShot(wait, QCoreApplication::instance(), [state, generation] {
            std::function<void()> action;
            {
                std::lock_guard lock(state->mutex);
                if (!state->alive || state->generation != generation) {
                    return;
                }
                action = std::move(state->pending);
                state->pending = nullptr;
            }
            if (action) {
                action();
            }
        });
    });
}

} // namespace

Debouncer::Debouncer(std::chrono::nanoseconds interval)
    : interval_(interval), state_(std::make_shared<State>()) {}

Debouncer::~Debouncer() {
    QSocketNotifier* notifier = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        state_->alive = false;
        state_->pending = nullptr;
        if (state_->timer >= 0) {
            disarmTimer(state_->timer);
        }
        state_->armed = false;
        notifier = state_->notifier;
        state_->notifier = nullptr;
    }
    if (!notifier) {
        return;
    }
    if (isMainThread()) {
        releaseNotifier(state_, notifier);
    } else {
        postToMain([state = state_, notifier] { releaseNotifier(state, notifier); });
    }
}

void Debouncer::debounce(std::function<void()> action) {
    bool needsNotifier = false;
    {
        std::lock_guard lock(state_->mutex);
        const std::uint64_t generation = ++state_->generation;
        state_->pending = std::move(action);
        if (state_->timer < 0) {
            state_->timer = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
            if (state_->timer < 0) {
                qWarning().noquote() << "Debouncer cannot create its timer, using a plain timer:"
                                     << std::strerror(errno);
                scheduleFallback(state_, generation, interval_);
                return;
            }
        }
        const auto now = bootTime();
        state_->deadline = now + interval_;
        if (!state_->armed || state_->deadline < state_->armedFor) {
            armTimer(state_->timer, interval_);
            state_->armed = true;
            state_->armedFor = state_->deadline;
        }
        if (!state_->notifierRequested) {
            state_->notifierRequested = true;
            needsNotifier = true;
        }
    }
    if (needsNotifier) {
        if (isMainThread()) {
            createNotifier(state_);
        } else {
            postToMain([state = state_] { createNotifier(state); });
        }
    }
}

void Debouncer::runPendingNow() {
    std::function<void()> action;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->pending) return;
        ++state_->generation;
        action = std::move(state_->pending);
        state_->pending = nullptr;
        if (state_->timer >= 0) disarmTimer(state_->timer);
        state_->armed = false;
    }
    action();
}

void Debouncer::cancel() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    state_->pending = nullptr;
    if (state_->timer >= 0) {
        disarmTimer(state_->timer);
    }
    state_->armed = false;
}

} // namespace kestrin
