#pragma once

#include "foundation/SerialQueue.h"

#include <QUuid>

#include <memory>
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

} // namespace kestrin
