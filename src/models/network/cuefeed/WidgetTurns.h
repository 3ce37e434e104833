#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kestrin {

// The turns one connection hands to its widgets' queue, counted from their
// posting until they have run: a source that sends faster than the widgets
// draw would otherwise leave a turn per datagram waiting there, and the
// memory they held resident after the flood. The intake asks how many wait
// and holds datagrams back while too many do. Any thread; the count outlives
// the connection for the turns still queued.
class WidgetTurns {
public:
    // What the intake lets wait before it holds datagrams back: far more
    // than a console sends between two pictures.
    static constexpr std::size_t maximumWaiting = 64;

    void post(SerialQueue& queue, std::function<void()> work) const {
        state_->waiting.fetch_add(1, std::memory_order_relaxed);
        queue.async([state = state_, work = std::move(work)] {
            // Counted down however the work ends (the queue catches its exceptions).
            struct Done {
                State& state;
                ~Done() {
                    state.waiting.fetch_sub(1, std::memory_order_relaxed);
                    state.callIfRoom();
                }
            } done{*state};
            work();
        });
    }

    // postToFeeds, counted.
    template <class Feed, class Call>
    void postToFeeds(std::shared_ptr<ConnectionWidgetFeeds> feeds, const QUuid& connectionId, Call call) const {
        const auto queue = feeds->queue();
        post(*queue, [feeds = std::move(feeds), connectionId, call = std::move(call)] {
            forEachFeed<Feed>(*feeds, connectionId, call);
        });
    }

    std::size_t waiting() const { return state_->waiting.load(std::memory_order_relaxed); }
    bool full() const { return waiting() >= maximumWaiting; }

    // Calls work once, on the thread of the turn that leaves room, or at once
    // when there is room already; a later call replaces one not yet made.
    void whenRoom(std::function<void()> work) const {
        {
            std::lock_guard lock(state_->mutex);
            state_->whenRoom = std::move(work);
        }
        // A turn may have ended between the caller's look and the lock.
        state_->callIfRoom();
    }

private:
    struct State {
        std::atomic<std::size_t> waiting{0};
        std::mutex mutex;
        std::function<void()> whenRoom;

        void callIfRoom() {
            if (waiting.load(std::memory_order_relaxed) >= maximumWaiting) return;
            std::function<void()> work;
            {
                std::lock_guard lock(mutex);
                work = std::move(whenRoom);
                whenRoom = nullptr;
            }
            if (work) work();
        }
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A refresh a connection holds back while its widgets are behind (what
// arrives meanwhile is in it): it runs on the connection's queue once they
// have room, and while a sender keeps them behind at most once a spacing,
// since a refresh costs all the connection holds. Used on that queue.
class RoomRefresh {
public:
    static constexpr std::chrono::milliseconds spacing{100};

    bool waiting() const { return state_->waiting; }

    // refresh should hold its owner weakly; the wait holds this weakly.
    void request(const WidgetTurns& turns, std::shared_ptr<SerialQueue> queue, std::function<void()> refresh) {
        state_->waiting = true;
        state_->refresh = std::move(refresh);
        state_->queue = queue;
        turns.whenRoom([weak = std::weak_ptr<State>(state_), queue = std::move(queue)] {
            queue->async([weak] { State::runIfWaiting(weak); });
        });
    }

private:
    struct State {
        bool waiting = false;
        std::function<void()> refresh;
        std::shared_ptr<SerialQueue> queue;
        std::chrono::steady_clock::time_point last;

        static void runIfWaiting(const std::weak_ptr<State>& weak) {
            const auto state = weak.lock();
            if (!state || !state->waiting) return;
            const auto now = std::chrono::steady_clock::now();
            if (const auto due = state->last + spacing; now < due) {
                state->queue->asyncAfter(due - now, [weak] { runIfWaiting(weak); });
                return;
            }
            state->waiting = false;
            state->last = now;
            const auto refresh = state->refresh;
            if (refresh) refresh();
        }
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One kind of delivery for which only the latest value counts: at most one
// turn of it waits for the widgets, and that turn hands them the value that
// is newest when it runs. Any thread.
template <class T>
class LatestWidgetTurn {
public:
    // call(const T&) runs on queue.
    template <class Call>
    void post(const WidgetTurns& turns, SerialQueue& queue, T value, Call call) const {
        {
            std::lock_guard lock(state_->mutex);
            state_->value = std::move(value);
            if (state_->posted) return;
            state_->posted = true;
        }
        turns.post(queue, [state = state_, call = std::move(call)] {
            std::optional<T> latest;
            {
                std::lock_guard lock(state->mutex);
                latest.swap(state->value);
                state->posted = false;
            }
            if (latest) call(*latest);
        });
    }

private:
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        bool posted = false;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace kestrin
