#pragma once

#include "foundation/EventStore.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace kestrin {

// The filters and the Clear button above the events page: a severity and a
// category pop-up bound to the store's filters, and Clear, enabled while the
// log holds any event (filtered out or not). Main thread.
class InspectorEventsHeader : public QWidget {
    Q_OBJECT
public:
    explicit InspectorEventsHeader(EventStore& store, QWidget* parent = nullptr);
    // The pickers and Clear are of the small control size: this much of the regular font.
    static constexpr double smallControlScale = 11.0 / 13.0;

    QComboBox* severityPicker() const { return severity_; }
    QComboBox* categoryPicker() const { return category_; }
    QPushButton* clearButton() const { return clear_; }

private:
    void redraw();

    QPointer<EventStore> store_;
    QComboBox* severity_;
    QComboBox* category_;
    QPushButton* clear_;
};

} // namespace kestrin
