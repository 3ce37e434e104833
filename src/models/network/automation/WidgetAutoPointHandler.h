#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/automation/AutoPoint.h"

#include <QString>
#include <QUuid>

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

// Hands each widget of kind W bound to the connection the first point of
// the list with its address; widgets whose point is not in the list, and
// widgets of other kinds, are left alone. Queued on the widget queue.
template <class W>
void deliverAutoPoints(const std::shared_ptr<ConnectionWidgetFeeds>& feeds, const QUuid& connectionId,
                       std::vector<AutoPoint> points) {
    if (!feeds || points.empty()) return;
    feeds->queue()->async([feeds, connectionId, points = std::move(points)] {
        // Chosen first, called after: one widget's update never sees another's half-done.
        std::vector<std::pair<std::shared_ptr<W>, const AutoPoint*>> chosen;
        for (const auto& feed : feeds->feeds(connectionId)) {
            auto widget = std::dynamic_pointer_cast<W>(feed);
            if (!widget) continue;
            const QString address = widget->pointAddress();
            for (const auto& point : points) {
                if (point.address != address) continue;
                chosen.emplace_back(std::move(widget), &point);
                break;
            }
        }
        for (const auto& [widget, point] : chosen) widget->update(*point);
    });
}

} // namespace kestrin
