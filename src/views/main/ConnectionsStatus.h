#pragma once

#include "views/main/ConnectionStatusItem.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace kestrin {

class PortableSettings;

// The rows of the document's connections (or of its actions sources), one
// ConnectionStatusItem each in list order, identified by their status
// record's running id so that a row keeps its identity across list changes.
// Main thread; keeps no model data, rebuilds on the list's signal.
class ConnectionsStatus : public QWidget {
    Q_OBJECT
public:
    using Family = ConnectionStatusItem::Family;

    ConnectionsStatus(PortableSettings& settings, Family family, QWidget* parent = nullptr);

    Family family() const { return family_; }
    // The rows in list order, shown or not.
    std::vector<ConnectionStatusItem*> items() const;

Q_SIGNALS:
    // A row was double-clicked: open the settings on that element.
    void settingsRequested(const QUuid& elementId);

private:
    void rebuild();

    QPointer<PortableSettings> settings_;
    Family family_;
    QVBoxLayout* rows_;
    QHash<QUuid, ConnectionStatusItem*> items_;
};

} // namespace kestrin
