#pragma once

#include "models/network/Connection.h"
#include "models/network/ConnectionHandlerBase.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrin {

class NetworkModel;

// The live half of a show connection. Besides the common operations it
// refreshes the widgets bound to it and, for families that carry it in their
// packets, takes the device's display name. Driven on the main thread; what
// the family does on its queue is the family's.
class ConnectionHandler : public ConnectionHandlerBase<Connection> {
public:
    virtual void setNetworkModel(NetworkModel* model) = 0;
    virtual bool hasReceivedData() const = 0;
    virtual void setHasReceivedData(bool received) = 0;

    // Sends the current data again to the widgets bound to this connection;
    // on the kind's queue when it has one.
    virtual void refreshWidgets() {}
    // The device's display name as the operator changed it; the packets cut
    // what their field cannot hold.
    virtual void applyDeviceName(const std::string& name) { (void)name; }
};

// The common members of a handler serving settings class C. The identity
// and the model are fixed at creation or atomic; the error text is guarded,
// so any thread may read them.
template <class C>
class ConnectionHandlerOf : public ConnectionHandler {
public:
    using HandlerConnection = C;

    ConnectionHandlerOf(const std::shared_ptr<C>& connection, NetworkModel* model)
        : id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
          connectionId_(connection ? connection->id() : QUuid()) {}

    QUuid id() const override { return id_; }
    NetworkModel* networkModel() const override { return networkModel_.load(); }
    void setNetworkModel(NetworkModel* model) override { networkModel_.store(model); }
    std::shared_ptr<Connection> connection() const override { return connection_.lock(); }
    std::shared_ptr<C> typedConnection() const { return connection_.lock(); }
    QUuid connectionId() const override { return connectionId_; }
    bool hasReceivedData() const override { return hasReceivedData_.load(); }
    void setHasReceivedData(bool received) override { hasReceivedData_.store(received); }

    // The text of the last failure, when the family keeps one.
    std::optional<QString> errorMessage() const {
        std::lock_guard lock(errorMutex_);
        return errorMessage_;
    }
    void setErrorMessage(std::optional<QString> message) {
        std::lock_guard lock(errorMutex_);
        errorMessage_ = std::move(message);
    }

private:
    const QUuid id_;
    std::atomic<NetworkModel*> networkModel_;
    const std::weak_ptr<C> connection_;
    const QUuid connectionId_;
    std::atomic<bool> hasReceivedData_{false};
    mutable std::mutex errorMutex_;
    std::optional<QString> errorMessage_;
};

// The tag under which the MIDI service keeps inputs registered for a handler:
// the handler's id as upper-case hyphenated text.
inline QString midiInputTag(const ConnectionHandler& handler) {
    return handler.id().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace kestrin
