#pragma once

#include "foundation/SerialQueue.h"

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// A live widget handler that a connection feeds. Each family derives the
// interface its handlers implement from it; the connection side casts to it.
class ConnectionWidgetFeed {
public:
    virtual ~ConnectionWidgetFeed() = default;
};

// The widget handlers of the active composition, as the connection handlers
// see them. The layout side implements it and the coordinator hands it to the
// network model (NetworkModel::provide), so that connections never include
// the layout.
class ConnectionWidgetFeeds {
public:
    virtual ~ConnectionWidgetFeeds() = default;
    // The one queue on which widget handlers are selected, fed and rendered.
    virtual std::shared_ptr<SerialQueue> queue() const = 0;
    // On that queue only: the installed handlers bound to the connection with
    // this id, in no particular order.
    virtual std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const = 0;
    // A number that moves whenever an answer of feeds() may have changed (a
    // handler installed, removed or reconfigured, another set of handlers),
    // and is never taken again once left. Any thread. The default moves at
    // every call, so nothing is kept from one turn to the next.
    virtual std::uint64_t feedsVersion() const { return ++unversionedCalls_; }
    // The smoothed gap between the pictures the widgets are drawn into; zero
    // while pictures do not come in steadily. Any thread.
    virtual std::chrono::steady_clock::duration framePeriod() const { return {}; }
    // The first picture due after `after`; none while pictures do not come
    // in steadily. Any thread.
    virtual std::optional<std::chrono::steady_clock::time_point> nextFrame(std::chrono::steady_clock::time_point) const {
        return std::nullopt;
    }

private:
    mutable std::atomic<std::uint64_t> unversionedCalls_{0};
};

// The handlers of one kind bound to one connection, kept from turn to turn
// and looked up again only when the feeds' version moves: a turn walks the
// kept list instead of copying the bound handlers and casting each. Held
// weakly, so that a handler the composition dropped is not kept alive here
// (nor ends on another thread). Used on the widget handler queue, but for
// feedsNobody.
template <class Feed>
class FeedList {
public:
    // Any thread: the last walk found no handler bound and the feeds have
    // not changed since, so a turn now would feed nobody. A handler bound
    // later moves the version, and the next value posts a turn again.
    bool feedsNobody(const ConnectionWidgetFeeds& feeds) const {
        const auto emptyAt = emptyAt_.load(std::memory_order_acquire);
        return emptyAt != notEmpty && emptyAt == feeds.feedsVersion();
    }

    // call(std::shared_ptr<Feed>) for each, over a snapshot: a call that
    // installs or removes handlers does not disturb the walk.
    template <class Call>
    void forEach(const ConnectionWidgetFeeds& feeds, const QUuid& connectionId, Call&& call) {
        const auto version = feeds.feedsVersion();
        if (!kept_ || version != version_ || connectionId != connectionId_) {
            auto list = std::make_shared<std::vector<std::weak_ptr<Feed>>>();
            for (const auto& feed : feeds.feeds(connectionId))
                if (auto typed = std::dynamic_pointer_cast<Feed>(feed)) list->push_back(std::move(typed));
            kept_ = std::move(list);
            version_ = version;
            connectionId_ = connectionId;
        }
        const auto snapshot = kept_;
        emptyAt_.store(snapshot->empty() ? version_ : notEmpty, std::memory_order_release);
        for (const auto& weak : *snapshot)
            if (auto feed = weak.lock()) call(feed);
    }

private:
    static constexpr std::uint64_t notEmpty = std::numeric_limits<std::uint64_t>::max();
    std::shared_ptr<const std::vector<std::weak_ptr<Feed>>> kept_;
    std::uint64_t version_ = 0;
    QUuid connectionId_;
    // The version at which the kept list was empty, else notEmpty.
    std::atomic<std::uint64_t> emptyAt_{notEmpty};
};

// On the widget handler queue: call(std::shared_ptr<Feed>) for each handler
// bound to the connection that implements Feed. The walk is over a snapshot,
// so a call that installs or removes handlers does not disturb it.
template <class Feed, class Call>
void forEachFeed(const ConnectionWidgetFeeds& feeds, const QUuid& connectionId, Call&& call) {
    for (const auto& feed : feeds.feeds(connectionId))
        if (auto typed = std::dynamic_pointer_cast<Feed>(feed)) call(typed);
}

// From a connection handler's queue: the same walk, posted to the widget
// handler queue; call is copied there with what it captured.
template <class Feed, class Call>
void postToFeeds(std::shared_ptr<ConnectionWidgetFeeds> feeds, const QUuid& connectionId, Call call) {
    const auto queue = feeds->queue();
    queue->async([feeds = std::move(feeds), connectionId, call = std::move(call)] {
        forEachFeed<Feed>(*feeds, connectionId, call);
    });
}

// A connection's turns on the widget queue, at most one a frame: a source
// sending faster than the picture changes costs a widget update (and a
// redraw) per frame, not per packet. A turn reads the values at their
// latest when it runs, so the last one is never lost and waits a frame at
// most. While pictures come in steadily, every connection's turn runs a
// little before the picture it is drawn for: the turns of all connections
// wake the queue once a picture, and each is in time for its picture. Any
// thread.
class WidgetTurnPacing {
public:
    using Clock = std::chrono::steady_clock;
    // A frame at 60 Hz, the fastest the program draws.
    static constexpr Clock::duration interval = std::chrono::microseconds(16'667);
    // How long before its picture a turn runs.
    static constexpr std::chrono::milliseconds frameLead{3};
    // How far apart a feed that widgets show once a frame takes its bursts
    // of datagrams (UDPServer::setBurstSpacing): half a picture, so that a
    // turn finds values at most half a picture old and a source sending a
    // thousand times a second wakes its handler twice a picture. Half a
    // 60 Hz frame while no pictures come, or when they come faster; at most
    // half a 25 Hz frame, for the screens that follow a store burst by burst.
    static constexpr Clock::duration fastestBurstSpacing = std::chrono::milliseconds(8);
    static constexpr Clock::duration slowestBurstSpacing = std::chrono::milliseconds(20);
    static Clock::duration burstSpacing(const ConnectionWidgetFeeds& feeds) {
        return std::clamp<Clock::duration>(feeds.framePeriod() / 2, fastestBurstSpacing, slowestBurstSpacing);
    }

    // When a turn posted at `now` runs. Without steady pictures: a frame
    // after the last turn began, a frame being the pictures' own gap when
    // they come slower than 60 Hz (a redraw between two pictures is never
    // seen). With them: the lead before the first picture due once half a
    // picture has passed since the last turn, and no sooner than a 60 Hz frame.
    Clock::time_point turnAt(const ConnectionWidgetFeeds& feeds, Clock::time_point now) const {
        const auto period = feeds.framePeriod();
        const auto last = Clock::time_point(Clock::duration(lastTurn_.load(std::memory_order_relaxed)));
        const auto spacing = std::max(interval, period);
        if (period > Clock::duration::zero()) {
            const auto earliest = std::max(now, last + spacing - period / 2);
            if (const auto frame = feeds.nextFrame(earliest + frameLead)) return std::max(earliest, *frame - frameLead);
        }
        return std::max(now, last + spacing);
    }
    // How long a turn posted now waits.
    Clock::duration delay(const ConnectionWidgetFeeds& feeds) const {
        const auto now = Clock::now();
        return turnAt(feeds, now) - now;
    }
    // On the widget queue, as a turn begins.
    void turnBegins(Clock::time_point at = Clock::now()) {
        lastTurn_.store(at.time_since_epoch().count(), std::memory_order_relaxed);
    }
    // Posts work on the queue after delay().
    static void post(SerialQueue& queue, std::chrono::steady_clock::duration wait, std::function<void()> work) {
        if (wait > std::chrono::steady_clock::duration::zero())
            queue.asyncAfter(wait, std::move(work));
        else
            queue.async(std::move(work));
    }

private:
    std::atomic<std::int64_t> lastTurn_{std::numeric_limits<std::int64_t>::min() / 2};
};

} // namespace kestrin
