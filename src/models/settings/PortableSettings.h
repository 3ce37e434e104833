#pragma once

#include <QObject>
#include <QUuid>

#include <memory>

namespace kestrin {

class Connection;

// The show's settings document. Only what the connection framework calls on
// it is declared so far; the document itself fills in the rest.
class PortableSettings : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PortableSettings() override = default;

    // Applies a connection's edited settings to its running handler (on the
    // main queue) and schedules a save; ignored while a show is loading.
    virtual void applyConnectionChange(const std::shared_ptr<Connection>& connection) = 0;
    // Has the live widgets bound to the connection show its new state.
    virtual void reconfigureWidgets(const QUuid& connectionId) = 0;
};

} // namespace kestrin
