/*
 * Moves work onto the thread that owns the QCoreApplication object, either queued or with the
 * caller blocked until it has run. Without an application object both ways drop the work.
 */
#include "models/device/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <future>

namespace kestrin {

void postToMain(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        return; // no event loop yet or any more: nothing can run the work
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void runOnMainAndWait(const std::function<void()>& work) {
    // A blocking queued call to the caller's own thread would deadlock, so that case runs inline.
    if (isMainThread()) {
        work();
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

bool isMainThread() noexcept {
    auto* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : false;
}

} // namespace kestrin
