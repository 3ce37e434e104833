#include "models/actions/OSCActionsConnection.h"

#include "models/actions/OSCActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"

#include <algorithm>
#include <iterator>

namespace kestrin {

namespace {
// The OSC actions family's entry in the kind registry.
const ConnectionHandlerRegistration registration(ActionsConnectionKind::osc,
                                                 OSCActionsConnectionHandler::descriptor());
} // namespace

OSCActionsConnection::OSCActionsConnection()
    : ActionsConnection(ActionsConnectionKinds::title(ActionsConnectionKind::osc)) {
    // Before a shared owner holds it: a default, not an edit.
    setHostname(QString::fromLatin1(defaultHostname));
}

std::shared_ptr<ActionsConnection> OSCActionsConnection::duplicate() const {
    auto copy = makeOSCActionsConnection();
    // A copy starts disabled, so it never competes for the original's port.
    fields().copy(*copy, *this);
    copy->info().setStatus(ConnectionStatus::disabled());
    copy->interactionDebouncer().cancel();
    return copy;
}

void OSCActionsConnection::setMethod(Method method) {
    if (method_ == method) return;
    method_ = method;
    // Both TCP methods start out with SLIP framing, delivered as an edit of its own.
    if (method != Method::udp) setStreamFraming(OSCStreamFraming::slip);
    notifySettingsChanged();
}

QString OSCActionsConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface();
}
void OSCActionsConnection::setPort(std::int64_t port) { assign(port_, port); }
void OSCActionsConnection::setStreamFraming(OSCStreamFraming framing) { assign(streamFraming_, framing); }
void OSCActionsConnection::setSystemCommandsEnabled(bool enabled) { assign(systemCommandsEnabled_, enabled); }
void OSCActionsConnection::setIgnoreBundleTimeTags(bool ignore) { assign(ignoreBundleTimeTags_, ignore); }

OSCTransportSettings OSCActionsConnection::transportSettings() const {
    return {method_, interface(), hostname(), port_, streamFraming_};
}

const ConnectionFields<OSCActionsConnection>& OSCActionsConnection::fields() {
    using C = OSCActionsConnection;
    namespace codecs = fieldcodecs;
    static const ConnectionFields<C> description = [] {
        // Stored as 1 (TCP client), 2 (TCP server) or 3 (UDP).
        static constexpr OSCTransportMethod methods[] = {OSCTransportMethod::tcpClient, OSCTransportMethod::tcpServer,
                                                         OSCTransportMethod::udp};
        const FieldCodec<OSCTransportMethod> method{
            [](const OSCTransportMethod& m) {
                const auto* at = std::find(std::begin(methods), std::end(methods), m);
                return stored::Json(static_cast<std::int64_t>(at - std::begin(methods)) + 1);
            },
            [](const stored::Json& value, const char* key) { return methods[stored::toInteger(value, key, 1, 3) - 1]; }};
        const auto framing = codecs::rawEnum<OSCStreamFraming>(
            [](std::int64_t raw) -> std::optional<OSCStreamFraming> {
                if (raw == 0 || raw == 1) return static_cast<OSCStreamFraming>(raw);
                return std::nullopt;
            },
            "is no stream framing");
        return ConnectionFields<C>{
            {
                requiredField("method", &C::method_, method)
                    .shownAs<Method>(fieldforms::oscMethod("ACTIONS_SOURCE_OSC_METHOD_LABEL"), &C::method, &C::setMethod),
                requiredField("streamFraming", &C::streamFraming_, framing)
                    .shownAs<OSCStreamFraming>(fieldforms::oscVersion(), &C::streamFraming, &C::setStreamFraming),
                requiredField("port", &C::port_, codecs::integer())
                    .shownAs<std::int64_t>(
                        fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"),
                        &C::port, &C::setPort),
                optionalField("ignoreBundleTimeTags", &C::ignoreBundleTimeTags_, true, codecs::boolean())
                    .shownAs<bool>(fieldforms::bundleTiming(),
                                   &C::ignoreBundleTimeTags, &C::setIgnoreBundleTimeTags),
                optionalField("systemCommandsEnabled", &C::systemCommandsEnabled_, false, codecs::boolean()),
            },
            CommonMembers{.nameRequired = false, .transport = true}};
    }();
    return description;
}

stored::Json OSCActionsConnection::encode() const { return fields().encode(*this); }

std::shared_ptr<OSCActionsConnection> OSCActionsConnection::decode(const stored::Json& json) {
    auto source = makeOSCActionsConnection();
    fields().decode(*source, json, "oscActionsConnections");
    // Read, not edited: nothing to hand to the document.
    source->interactionDebouncer().cancel();
    return source;
}

std::shared_ptr<OSCActionsConnection> makeOSCActionsConnection() {
    return makeConnection<OSCActionsConnection>();
}

} // namespace kestrin
