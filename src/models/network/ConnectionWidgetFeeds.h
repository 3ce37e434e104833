#pragma once

#include "foundation/SerialQueue.h"

#include <QUuid>

#include <memory>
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

} // namespace kestrin
