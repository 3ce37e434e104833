#pragma once

#include "models/network/Connection.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class NetworkModel;

// The live half of a connection: owns its transport and works on its class's
// serial queue. The network model drives it with three questions and four
// operations.
class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;

    // The handler's own identity, fresh for every handler; not the connection's.
    virtual QUuid id() const = 0;
    // The owning model outlives its handlers.
    virtual NetworkModel* networkModel() const = 0;
    virtual void setNetworkModel(NetworkModel* model) = 0;
    // None once the settings object is gone.
    virtual std::shared_ptr<Connection> connection() const = 0;
    // Copied at creation, so the handler is found after its connection is gone.
    virtual QUuid connectionId() const = 0;
    virtual bool hasReceivedData() const = 0;
    virtual void setHasReceivedData(bool received) = 0;

    // The connection is gone, or is disabled while the transport still runs.
    virtual bool isStopRequired() = 0;
    // The connection is enabled and the transport does not run.
    virtual bool isStartRequired() = 0;
    // The settings the transport was built from differ from the current ones.
    virtual bool isRestartRequired() = 0;

    virtual void restart() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Sends the current data again to the widgets bound to this connection.
    virtual void refreshWidgets() = 0;
};

// The common members of a handler serving settings class C.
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
