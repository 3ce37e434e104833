#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace kestrin {

// Runs work later on the GUI thread, also when called from it, in the order
// it was posted. Work that belongs to an object takes the object as its
// context and is dropped when the object is gone by the time it would run.
// The queue of waiting work is guarded by a mutex: any thread may post.
void postToMain(std::function<void()> work);

// The context is a main-thread object; the work runs only while it lives.
template <class F>
void postToMain(const QObject* context, F&& work) {
    postToMain([guard = QPointer<const QObject>(context), work = std::forward<F>(work)]() mutable {
        if (guard) work();
    });
}

// The context is a guard taken earlier on the main thread, for answers that
// arrive on other threads when the object may already be gone: copying the
// guard is safe there, looking through it is not.
template <class T, class F>
void postToMain(const QPointer<T>& context, F&& work) {
    postToMain([guard = context, work = std::forward<F>(work)]() mutable {
        if (guard) work();
    });
}

// The context is shared with other threads; the work runs only while some
// owner still holds it, and holds it itself while it runs, so that no other
// thread's last release can end the context under the work's feet.
template <class T, class F>
void postToMain(const std::weak_ptr<T>& context, F&& work) {
    postToMain([guard = context, work = std::forward<F>(work)]() mutable {
        if (const auto alive = guard.lock()) work();
    });
}

// Readies the main queue; call on the GUI thread right after the application
// object exists, so that no other thread has to ask the GUI thread to do it.
// The queues' threads then end when the application object goes, however
// the program returns from main.
void attachMainQueue();
bool isMainThread() noexcept;

} // namespace kestrin
