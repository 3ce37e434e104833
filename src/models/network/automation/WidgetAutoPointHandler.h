#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/automation/AutoPoint.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace kestrin {

// What a position input feeds the widget handlers of one tracked point.
// Every call runs on the widget handler queue with a copy of the point.
class WidgetAutoPointHandler : public ConnectionWidgetFeed {
public:
    // The address of the point the widget shows.
    virtual QString pointAddress() const = 0;
    virtual void update(const AutoPoint& point) = 0;
};

// One widget queue turn for the store's marked points: each widget of kind
// W bound to the connection gets its point when that changed since the last
// turn, copied whole at its latest; widgets whose point did not change, and
// widgets of other kinds, are left alone. Posted only when the store says
// a hand-over is due, so one turn at a time is on its way, and at most one
// a frame: the points a busy source sends meanwhile go with the next turn.
// The widgets are found through the handler's kept list, which lives as
// long as the store's handler.
template <class W>
void deliverAutoPoints(const std::shared_ptr<ConnectionWidgetFeeds>& feeds, const QUuid& connectionId,
                       AutomationConnectionInput& store, FeedList<W>& bound) {
    if (!feeds || !store.takeWidgetHandOver()) return;
    WidgetTurnPacing::post(*feeds->queue(), store.widgetPacing().delay(*feeds),
                           [feeds, connectionId, owner = store.handler(), store = &store, bound = &bound] {
        // The store lives as long as its handler.
        const auto alive = owner.lock();
        if (!alive) return;
        store->widgetPacing().turnBegins();
        std::vector<std::shared_ptr<W>> widgets;
        std::vector<QString> addresses;
        bound->forEach(*feeds, connectionId, [&](const auto& widget) {
            addresses.push_back(widget->pointAddress());
            widgets.push_back(widget);
        });
        // Taken first, called after: one widget's update never sees another's half-done.
        const auto points = store->takeForWidgets(addresses);
        for (std::size_t i = 0; i < widgets.size(); ++i)
            if (points[i]) widgets[i]->update(*points[i]);
    });
}

} // namespace kestrin
