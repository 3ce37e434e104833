#pragma once

#include "foundation/EventStore.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrin {

class EventRow;

// The events page of the inspector: the store's filtered events, newest
// first, one EventRow each (identified by the event's id, so rows keep their
// identity as new events arrive above them), or a placeholder when none
// matches. At most one row is expanded. Main thread; redraws on the store's
// signals.
class InspectorEventsView : public QWidget {
    Q_OBJECT
public:
    explicit InspectorEventsView(EventStore& store, QWidget* parent = nullptr);

    const std::optional<AppEvent>& expandedEvent() const { return expandedEvent_; }
    // The rows in list order.
    std::vector<EventRow*> rows() const;
    bool showsPlaceholder() const;
    // The page shown anew starts with every row collapsed.
    void collapseAll();

private:
    void rebuild();
    void toggle(const QUuid& id);

    QPointer<EventStore> store_;
    std::optional<AppEvent> expandedEvent_;
    QStackedLayout* pages_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    QWidget* placeholder_;
    QHash<QUuid, EventRow*> rowsById_;
};

} // namespace kestrin
