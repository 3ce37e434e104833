#pragma once

#include "models/network/ActionsConnection.h"

#include <QUuid>

#include <memory>

namespace kestrin {

class NetworkModel;

// The live half of an actions source, driven by the network model like a
// connection handler.
class ActionsConnectionHandler {
public:
    virtual ~ActionsConnectionHandler() = default;

    virtual QUuid id() const = 0;
    virtual NetworkModel* networkModel() const = 0;
    // None once the settings object is gone.
    virtual std::shared_ptr<ActionsConnection> connection() const = 0;
    virtual QUuid connectionId() const = 0;

    virtual bool isStopRequired() = 0;
    virtual bool isStartRequired() = 0;
    virtual bool isRestartRequired() = 0;
    virtual void restart() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace kestrin
