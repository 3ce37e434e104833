#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QUuid>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace kestrin {

// The turns one connection hands to its widgets' queue, counted from their
// posting until they have run: a source that sends faster than the widgets
// draw would otherwise leave a turn per datagram waiting there, and the
// memory they held resident after the flood. The intake asks how many wait
// and refuses datagrams while too many do. Any thread; the count outlives
// the connection for the turns still queued.
class WidgetTurns {
public:
    // What the intake lets wait before it refuses datagrams: far more than
    // a console sends between two pictures.
    static constexpr std::size_t maximumWaiting = 64;

    void post(SerialQueue& queue, std::function<void()> work) const {
        waiting_->fetch_add(1, std::memory_order_relaxed);
        queue.async([waiting = waiting_, work = std::move(work)] {
            // Counted down however the work ends (the queue catches its exceptions).
            struct Done {
                std::atomic<std::size_t>& waiting;
                ~Done() { waiting.fetch_sub(1, std::memory_order_relaxed); }
            } done{*waiting};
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

    std::size_t waiting() const { return waiting_->load(std::memory_order_relaxed); }
    bool full() const { return waiting() >= maximumWaiting; }

private:
    const std::shared_ptr<std::atomic<std::size_t>> waiting_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace kestrin
