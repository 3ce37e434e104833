#pragma once

#include "views/main/ConnectionStatusItem.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

namespace kestrin {

class ConnectionBase;
class PortableSettings;

// Tells when one of the document's lists (connections or actions sources)
// changes or the status of one of its elements does: what the sidebar's
// presence test and summary colours depend on. Main thread.
class ConnectionStatusObserver : public QObject {
    Q_OBJECT
public:
    using Family = ConnectionStatusItem::Family;

    ConnectionStatusObserver(PortableSettings& settings, Family family, QObject* parent = nullptr);

    // The elements of the observed list, in document order.
    std::vector<ConnectionBase*> elements() const;
    // True when an element is enabled; stops at the first one.
    bool anyEnabled() const;

Q_SIGNALS:
    void changed();

private:
    void relink();

    QPointer<PortableSettings> settings_;
    Family family_;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace kestrin
