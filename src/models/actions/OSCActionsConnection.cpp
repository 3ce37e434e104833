#include "models/actions/OSCActionsConnection.h"

#include "models/actions/OSCActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"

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
    copy->copyCommonSettings(*this);
    copy->method_ = method_;
    copy->port_ = port_;
    copy->streamFraming_ = streamFraming_;
    copy->ignoreBundleTimeTags_ = ignoreBundleTimeTags_;
    copy->systemCommandsEnabled_ = systemCommandsEnabled_;
    // A copy starts disabled, so it never competes for the original's port.
    copy->setEnabled(false);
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

namespace {

int methodRaw(OSCTransportMethod method) {
    switch (method) {
    case OSCTransportMethod::tcpClient:
        return 1;
    case OSCTransportMethod::tcpServer:
        return 2;
    case OSCTransportMethod::udp:
        break;
    }
    return 3;
}

QUuid readId(const stored::Json& json) {
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("The actions source's \"id\" is not a UUID");
    return id;
}

QString readText(const stored::Json& json, const char* key) {
    return QString::fromStdString(stored::toString(stored::require(json, key), key));
}

} // namespace

stored::Json OSCActionsConnection::encode() const {
    stored::Json json = encodeCommonSettings(*this);
    json["method"] = methodRaw(method_);
    json["streamFraming"] = static_cast<std::int64_t>(streamFraming_);
    json["port"] = port_;
    json["ignoreBundleTimeTags"] = ignoreBundleTimeTags_;
    json["systemCommandsEnabled"] = systemCommandsEnabled_;
    return json;
}

std::shared_ptr<OSCActionsConnection> OSCActionsConnection::decode(const stored::Json& json) {
    stored::toObject(json, "oscActionsConnections");
    auto source = makeOSCActionsConnection();
    source->setId(readId(json));
    if (const auto* name = stored::find(json, "name"))
        source->info().setName(QString::fromStdString(stored::toString(*name, "name")));
    source->setEnabled(stored::toBool(stored::require(json, "enabled"), "enabled"));
    source->setInterface(readText(json, "interface"));
    source->setHostname(readText(json, "hostname"));
    static constexpr OSCTransportMethod methods[] = {OSCTransportMethod::tcpClient, OSCTransportMethod::tcpServer,
                                                     OSCTransportMethod::udp};
    source->method_ = methods[stored::toInteger(stored::require(json, "method"), "method", 1, 3) - 1];
    source->streamFraming_ =
        static_cast<OSCStreamFraming>(stored::toInteger(stored::require(json, "streamFraming"), "streamFraming", 0, 1));
    source->port_ = stored::toInteger(stored::require(json, "port"), "port", INT64_MIN, INT64_MAX);
    if (const auto* ignore = stored::find(json, "ignoreBundleTimeTags"))
        source->ignoreBundleTimeTags_ = stored::toBool(*ignore, "ignoreBundleTimeTags");
    else
        source->ignoreBundleTimeTags_ = true;
    if (const auto* system = stored::find(json, "systemCommandsEnabled"))
        source->systemCommandsEnabled_ = stored::toBool(*system, "systemCommandsEnabled");
    source->info().setStatus(source->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    // Read, not edited: nothing to hand to the document.
    source->interactionDebouncer().cancel();
    return source;
}

std::shared_ptr<OSCActionsConnection> makeOSCActionsConnection() {
    return makeConnection<OSCActionsConnection>();
}

} // namespace kestrin
