#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/ActionsConnectionHandler.h"
#include "models/network/ActionsConnectionKind.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionKind.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>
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
    // The OSC actions id when the show uses one.
    std::optional<std::int64_t> actionsId;
};

// How the network model makes the handlers of one kind, and what the kind
// shares among them. What a handler does with its settings is its own (see
// ConnectionHandlerBase). A family fills one in and registers it; the model
// never names a family. A value: copied out of the registry under its lock.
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
    // Revives every handler of the kind at once on the heartbeat, enabled or
    // not (for a kind whose service decides what to connect); otherwise each
    // handler of an enabled connection is revived.
    std::function<void(NetworkModel&, const Handlers&)> reviveAll;
    // The class-wide queue; the widget refresh submits one work item per
    // handler there.
    std::shared_ptr<SerialQueue> queue;
    // Families that carry the device name in their packets.
    std::optional<std::size_t> deviceNameMaxBytes;

    // A kind whose settings class is C: accepts that class only, and make
    // gets the connection as a C.
    template <class C, class Make>
    static KindDescriptor forClass(Make make) {
        KindDescriptor d;
        d.accepts = [](const ConnectionT& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        d.make = [make = std::move(make)](const std::shared_ptr<ConnectionT>& c, NetworkModel& m,
                                          const HandlerContext& context) -> HandlerPtr {
            auto typed = std::dynamic_pointer_cast<C>(c);
            if (!typed) return nullptr;
            return make(typed, m, context);
        };
        return d;
    }
};

using ConnectionKindDescriptor = KindDescriptor<Connection, ConnectionHandler>;
using ActionsKindDescriptor = KindDescriptor<ActionsConnection, ActionsConnectionHandler>;

// The descriptor type of a kind enumeration.
template <class Kind>
struct KindDescriptorOf;
template <>
struct KindDescriptorOf<ConnectionKind> {
    using type = ConnectionKindDescriptor;
};
template <>
struct KindDescriptorOf<ActionsConnectionKind> {
    using type = ActionsKindDescriptor;
};
template <class Kind>
using DescriptorFor = typename KindDescriptorOf<Kind>::type;

// Kind to descriptor, for the show connections and the actions sources alike.
// Each family registers itself (a static ConnectionHandlerRegistration in its
// source); tests register fakes and restore what was there. Any thread: the
// table is guarded.
class ConnectionHandlerFactory {
public:
    ConnectionHandlerFactory() = delete;

    // Replaces an entry of the same kind; returns the one it replaced.
    template <class Kind>
    static std::optional<DescriptorFor<Kind>> registerKind(Kind kind, DescriptorFor<Kind> d);
    template <class Kind>
    static std::optional<DescriptorFor<Kind>> descriptor(Kind kind);
    // Puts back an entry as it was before registerKind (none removes it).
    template <class Kind>
    static void restore(Kind kind, std::optional<DescriptorFor<Kind>> d);
};

// A family's one line.
struct ConnectionHandlerRegistration {
    template <class Kind>
    ConnectionHandlerRegistration(Kind kind, DescriptorFor<Kind> d) {
        ConnectionHandlerFactory::registerKind(kind, std::move(d));
    }
};

} // namespace kestrin
