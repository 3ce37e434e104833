#pragma once

#include <QUuid>

#include <memory>

namespace kestrin {

class NetworkModel;

// The live half of a settings object of class C (Connection or
// ActionsConnection): owns its transport and works on its class's serial
// queue. The network model drives it on the main thread with three questions
// and the operations below; the settings and revival steps are no-ops unless
// the family has something to do there.
template <class C>
class ConnectionHandlerBase {
public:
    using ConnectionType = C;

    virtual ~ConnectionHandlerBase() = default;

    // The handler's own identity, fresh for every handler; not the connection's.
    virtual QUuid id() const = 0;
    // The owning model outlives its handlers.
    virtual NetworkModel* networkModel() const = 0;
    // None once the settings object is gone.
    virtual std::shared_ptr<C> connection() const = 0;
    // Copied at creation, so the handler is found after its connection is gone.
    virtual QUuid connectionId() const = 0;

    // The connection is gone, or is disabled while the transport still runs.
    virtual bool isStopRequired() = 0;
    // The connection is enabled and the transport does not run.
    virtual bool isStartRequired() = 0;
    // The settings the transport was built from differ from the current ones.
    virtual bool isRestartRequired() = 0;

    virtual void restart() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    // Takes over the edited settings a running transport can follow without
    // a restart; called before the three questions are asked.
    virtual void pushSettings(const C& edited) { (void)edited; }
    // After the questions, when nothing was started or restarted.
    virtual void settingsApplied(const C& edited) { (void)edited; }
    // On the heartbeat, for a handler whose connection lives and is enabled:
    // tests the transport and brings back what is down.
    virtual void revive() {}
};

} // namespace kestrin
