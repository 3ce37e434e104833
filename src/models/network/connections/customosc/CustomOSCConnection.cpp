#include "models/network/connections/customosc/CustomOSCConnection.h"

#include "models/device/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/customosc/CustomOSCConnectionHandler.h"

namespace kestrin {

namespace {
const ConnectionTypeRegistration type(
    ConnectionKind::customOSC,
    ConnectionType{[] { return std::static_pointer_cast<Connection>(makeConnection<CustomOSCConnection>()); },
                   [](const Connection& other) -> std::shared_ptr<Connection> {
                       auto* typed = dynamic_cast<const CustomOSCConnection*>(&other);
                       return typed ? typed->duplicate() : nullptr;
                   }});
const ConnectionHandlerRegistration handlers(ConnectionKind::customOSC, CustomOSCConnectionHandler::descriptor());
} // namespace

CustomOSCConnection::CustomOSCConnection() : info_(localized("CONNECTION_CUSTOM_OSC_DEFAULT_NAME")) {}

template <class T>
void CustomOSCConnection::assign(T& member, const T& value) {
    if (member == value) return;
    member = value;
    notifySettingsChanged();
}

void CustomOSCConnection::setEnabled(bool enabled) { assign(enabled_, enabled); }
void CustomOSCConnection::setInterface(const QString& interface) { assign(interface_, interface); }
void CustomOSCConnection::setHostname(const QString& hostname) { assign(hostname_, hostname); }
void CustomOSCConnection::setMethod(Method method) { assign(method_, method); }
void CustomOSCConnection::setPort(std::int64_t port) { assign(port_, port); }
void CustomOSCConnection::setStreamFraming(OSCStreamFraming framing) { assign(streamFraming_, framing); }
void CustomOSCConnection::setVariables(std::vector<OSCAddressVariable> variables) { assign(variables_, variables); }
void CustomOSCConnection::setIgnoreBundleTimeTags(bool ignore) { assign(ignoreBundleTimeTags_, ignore); }

OSCTransportSettings CustomOSCConnection::transportSettings() const {
    return {method_, interface_, hostname_, port_, streamFraming_};
}

std::shared_ptr<CustomOSCConnection> CustomOSCConnection::duplicate() const {
    auto copy = makeConnection<CustomOSCConnection>();
    copy->info().setName(info_.name());
    copy->enabled_ = enabled_;
    copy->interface_ = interface_;
    copy->hostname_ = hostname_;
    copy->method_ = method_;
    copy->port_ = port_;
    copy->streamFraming_ = streamFraming_;
    copy->variables_ = variables_;
    copy->ignoreBundleTimeTags_ = ignoreBundleTimeTags_;
    return copy;
}

} // namespace kestrin
