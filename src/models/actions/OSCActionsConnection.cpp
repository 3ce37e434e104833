#include "models/actions/OSCActionsConnection.h"

#include "models/actions/OSCActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"

namespace kestrin {

namespace {
// The OSC actions family's entry in the kind registry.
const ConnectionHandlerRegistration registration(ActionsConnectionKind::osc,
                                                 OSCActionsConnectionHandler::descriptor());
} // namespace

OSCActionsConnection::OSCActionsConnection() : ActionsConnection(localized("ACTIONS_CONNECTION_OSC_DEFAULT_NAME")) {}

void OSCActionsConnection::setMethod(Method method) { assign(method_, method); }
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
