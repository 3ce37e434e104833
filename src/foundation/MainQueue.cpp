#include "foundation/MainQueue.h"

#include "foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cstdint>
#include <deque>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

namespace kestrin {

namespace {

// Work for the main thread waits in a queue of our own behind a mutex and an
// eventfd that a notifier on the main thread reads. Posting then never
// touches Qt's own posted-event list from other threads, whose locks race
// checkers cannot see, and needs nothing but a write() on the caller's side.
class MainQueue {
public:
    static MainQueue& shared() {
        static MainQueue* queue = new MainQueue; // lives for the process; work may be posted at exit
        return *queue;
    }

    void post(std::function<void()> work) {
        auto* app = QCoreApplication::instance();
        if (!app) {
            return; // no event loop yet or any more: nothing can run the work
        }
        bool makeNotifier = false;
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            if (app != application_) {
                application_ = app;
                makeNotifier = true;
            }
        }
        if (makeNotifier) {
            // Once per application object, unless attach() came first; the
            // notifier must live on the application's thread.
            if (QThread::currentThread() == app->thread()) {
                attachNotifier();
            } else {
                QMetaObject::invokeMethod(app, [this] { attachNotifier(); }, Qt::QueuedConnection);
            }
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(fd_, &one, sizeof one);
    }

    // On the application's thread.
    void attach() {
        {
            std::lock_guard lock(mutex_);
            application_ = QCoreApplication::instance();
        }
        attachNotifier();
    }

private:
    MainQueue() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void attachNotifier() {
        auto* app = QCoreApplication::instance();
        if (!app || notifier_) {
            return;
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, app);
        // Work posted before this point is announced by the eventfd already
        // and runs on the next turn of the event loop, never inside post().
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { drain(); });
    }

    void drain() {
        std::uint64_t count = 0;
        [[maybe_unused]] auto got = ::read(fd_, &count, sizeof count);
        // One at a time, so work that spins the event loop keeps the order.
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(mutex_);
                if (work_.empty()) {
                    return;
                }
                next = std::move(work_.front());
                work_.pop_front();
            }
            next();
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    QCoreApplication* application_ = nullptr;
    QPointer<QSocketNotifier> notifier_;
    int fd_;
};

} // namespace

void postToMain(std::function<void()> work) { MainQueue::shared().post(std::move(work)); }

void attachMainQueue() {
    if (QCoreApplication::instance() && isMainThread()) {
        MainQueue::shared().attach();
        // Routines added here run first thing in the application object's
        // destructor, while fonts and the rest of Qt still stand: a queue
        // thread left to end with the statics would end after Qt's
        // per-thread data for it is gone.
        static const bool endsThreads = [] {
            qAddPostRoutine([] { SerialQueue::endAllThreads(); });
            return true;
        }();
        (void)endsThreads;
    }
}

bool isMainThread() noexcept {
    auto* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : false;
}

} // namespace kestrin
