#pragma once

#include "models/network/ActionsConnectionHandler.h"
#include "models/network/ActionsConnectionKind.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionKind.h"

#include <QUuid>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class NetworkModel;

// What a new handler is made with besides its connection and the model.
struct HandlerContext {
    // The device's display name, already cut to the family's deviceNameMaxBytes.
    std::string deviceName;
    // The computer's sACN/OTP component identifier.
    QUuid componentIdentifier;
    // The OSC actions id when the show uses one (actions sources only).
    std::optional<std::int64_t> actionsId;
};

// Everything the network model does with the handlers of one kind. A family
// fills one in and registers it; the model never names a family. Operations
// left empty take the plain handler operation.
template <class ConnectionT, class HandlerT>
struct KindDescriptor {
    using Handler = HandlerT;
    using HandlerPtr = std::shared_ptr<HandlerT>;
    using Handlers = std::vector<HandlerPtr>;

    // Whether the object is of the kind's settings class; refused objects get
    // no handler and are never applied or removed.
    std::function<bool(const ConnectionT&)> accepts;
    // Makes an idle handler (nothing started). Required.
    std::function<HandlerPtr(const std::shared_ptr<ConnectionT>&, NetworkModel&, const HandlerContext&)> make;
    // Starts every handler of the kind at once (for a kind that starts through
    // a service); otherwise each handler's start runs.
    std::function<void(NetworkModel&, const Handlers&)> startAll;
    // The kind's stop step; otherwise the handler's stop.
    std::function<void(HandlerT&)> stop;
    // Hands the settings a running handler can take over (before the stop,
    // start and restart questions are asked).
    std::function<void(HandlerT&, ConnectionT&)> pushSettings;
    // The kind's own stop test; otherwise the handler's isStopRequired.
    std::function<bool(HandlerT&)> isStopRequired;
    // The kind's restart step; otherwise the handler's restart.
    std::function<void(HandlerT&)> restart;
    // Runs after the questions when nothing was restarted.
    std::function<void(HandlerT&, ConnectionT&)> settingsApplied;
    // Replaces the whole settings step for a kind that works differently.
    std::function<void(NetworkModel&, HandlerT&, ConnectionT&)> applySettings;
    // The revival: called for a handler whose connection lives and is
    // enabled; tests its transport and restarts what is down.
    std::function<void(NetworkModel&, HandlerT&, ConnectionT&)> revive;
    // Replaces the per-handler revival: gets every handler, enabled or not.
    std::function<void(NetworkModel&, const Handlers&)> reviveAll;
    // The class-wide queue; the widget refresh submits one work item per
    // handler there.
    std::shared_ptr<SerialQueue> queue;
    // Replaces the submission to the queue.
    std::function<void(const HandlerPtr&)> refreshWidgets;
    // Families that carry the device name in their packets.
    std::optional<std::size_t> deviceNameMaxBytes;
    std::function<void(HandlerT&, const std::string&)> applyDeviceName;
};

using ConnectionKindDescriptor = KindDescriptor<Connection, ConnectionHandler>;
using ActionsKindDescriptor = KindDescriptor<ActionsConnection, ActionsConnectionHandler>;

// Kind to descriptor, for the show connections and the actions sources. Each
// family registers itself (a static ConnectionHandlerRegistration in its
// source); tests register fakes and restore what was there.
class ConnectionHandlerFactory {
public:
    ConnectionHandlerFactory() = delete;

    // Replaces an entry of the same kind; returns the one it replaced.
    static std::optional<ConnectionKindDescriptor> registerKind(ConnectionKind kind, ConnectionKindDescriptor d);
    static std::optional<ConnectionKindDescriptor> descriptor(ConnectionKind kind);
    static void restore(ConnectionKind kind, std::optional<ConnectionKindDescriptor> d);

    static std::optional<ActionsKindDescriptor> registerActionsKind(ActionsConnectionKind kind, ActionsKindDescriptor d);
    static std::optional<ActionsKindDescriptor> actionsDescriptor(ActionsConnectionKind kind);
    static void restoreActions(ActionsConnectionKind kind, std::optional<ActionsKindDescriptor> d);
};

// A family's one line.
struct ConnectionHandlerRegistration {
    ConnectionHandlerRegistration(ConnectionKind kind, ConnectionKindDescriptor d) {
        ConnectionHandlerFactory::registerKind(kind, std::move(d));
    }
    ConnectionHandlerRegistration(ActionsConnectionKind kind, ActionsKindDescriptor d) {
        ConnectionHandlerFactory::registerActionsKind(kind, std::move(d));
    }
};

// A descriptor for settings class C and handler class H with the class test
// and typed wrappers filled in; the family sets the rest through the typed
// hooks.
template <class Base, class BaseHandler, class C, class H>
struct TypedKind {
    std::function<std::shared_ptr<H>(const std::shared_ptr<C>&, NetworkModel&, const HandlerContext&)> make;
    std::function<void(H&, C&)> pushSettings;
    std::function<void(NetworkModel&, H&, C&)> revive;
    std::function<void(H&)> stop;
    std::shared_ptr<SerialQueue> queue;
    std::optional<std::size_t> deviceNameMaxBytes;
    std::function<void(H&, const std::string&)> applyDeviceName;
    std::function<void(H&, C&)> settingsApplied;

    KindDescriptor<Base, BaseHandler> build() const {
        KindDescriptor<Base, BaseHandler> d;
        d.accepts = [](const Base& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        d.make = [make = make](const std::shared_ptr<Base>& c, NetworkModel& m, const HandlerContext& ctx)
            -> std::shared_ptr<BaseHandler> {
            auto typed = std::dynamic_pointer_cast<C>(c);
            if (!typed || !make) return nullptr;
            return make(typed, m, ctx);
        };
        if (pushSettings)
            d.pushSettings = [f = pushSettings](BaseHandler& h, Base& c) {
                auto* th = dynamic_cast<H*>(&h);
                auto* tc = dynamic_cast<C*>(&c);
                if (th && tc) f(*th, *tc);
            };
        if (settingsApplied)
            d.settingsApplied = [f = settingsApplied](BaseHandler& h, Base& c) {
                auto* th = dynamic_cast<H*>(&h);
                auto* tc = dynamic_cast<C*>(&c);
                if (th && tc) f(*th, *tc);
            };
        if (revive)
            d.revive = [f = revive](NetworkModel& m, BaseHandler& h, Base& c) {
                auto* th = dynamic_cast<H*>(&h);
                auto* tc = dynamic_cast<C*>(&c);
                if (th && tc) f(m, *th, *tc);
            };
        if (stop)
            d.stop = [f = stop](BaseHandler& h) {
                if (auto* th = dynamic_cast<H*>(&h)) f(*th);
            };
        if (applyDeviceName)
            d.applyDeviceName = [f = applyDeviceName](BaseHandler& h, const std::string& name) {
                if (auto* th = dynamic_cast<H*>(&h)) f(*th, name);
            };
        d.queue = queue;
        d.deviceNameMaxBytes = deviceNameMaxBytes;
        return d;
    }
};

template <class C, class H>
using TypedConnectionKind = TypedKind<Connection, ConnectionHandler, C, H>;
template <class C, class H>
using TypedActionsKind = TypedKind<ActionsConnection, ActionsConnectionHandler, C, H>;

} // namespace kestrin
