#pragma once

#include "foundation/Debouncer.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionKind.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>

namespace kestrin {

class ConnectionDocument;

// The stored settings of one show-control connection; one class per kind.
// Stored with the keys "id", "name", "enabled" first, then "interface" and
// "hostname" where the family keeps them, then the family's own keys.
class Connection : public Debounce, public std::enable_shared_from_this<Connection> {
public:
    // Every connection class makes its own debouncer with this quiet interval.
    static constexpr std::chrono::milliseconds interactionInterval{300};

    ~Connection() override = default;

    // None once the document is gone.
    ConnectionDocument* portableSettings() const;
    void setPortableSettings(ConnectionDocument* settings);

    virtual ConnectionKind kind() const = 0;
    // The persistent identity in the settings document; widgets refer to it.
    virtual QUuid id() const = 0;
    virtual ConnectionInfo& info() = 0;
    virtual const ConnectionInfo& info() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The host interface to bind to; empty means the system's choice.
    virtual QString interface() const = 0;
    virtual void setInterface(const QString& interface) = 0;
    // The remote host or multicast group, as the family uses it.
    virtual QString hostname() const = 0;
    virtual void setHostname(const QString& hostname) = 0;

    // The user changed a setting: after the quiet interval the document
    // applies this connection to its handler and saves.
    virtual void notifySettingsChanged();

private:
    QPointer<ConnectionDocument> portableSettings_;
};

// Makes a connection and links its status record back to it, as every way of
// making one (new, duplicate, decoded) must.
template <class C, class... Args>
std::shared_ptr<C> makeConnection(Args&&... args) {
    auto connection = std::make_shared<C>(std::forward<Args>(args)...);
    connection->info().setConnection(std::weak_ptr<Connection>(connection));
    return connection;
}

} // namespace kestrin
