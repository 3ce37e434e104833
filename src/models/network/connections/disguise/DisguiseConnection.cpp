#include "models/network/connections/disguise/DisguiseConnection.h"

#include "models/device/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/disguise/DisguiseConnectionHandler.h"

namespace kestrin {

namespace {
const ConnectionTypeRegistration type(
    ConnectionKind::disguise,
    ConnectionType{[] { return std::static_pointer_cast<Connection>(makeConnection<DisguiseConnection>()); },
                   [](const Connection& other) -> std::shared_ptr<Connection> {
                       auto* typed = dynamic_cast<const DisguiseConnection*>(&other);
                       return typed ? typed->duplicate() : nullptr;
                   }});
const ConnectionHandlerRegistration handlers(ConnectionKind::disguise, DisguiseConnectionHandler::descriptor());
} // namespace

DisguiseConnection::DisguiseConnection() : info_(localized("CONNECTION_DISGUISE_DEFAULT_NAME")) {}

template <class T>
void DisguiseConnection::assign(T& member, const T& value) {
    if (member == value) return;
    member = value;
    notifySettingsChanged();
}

void DisguiseConnection::setEnabled(bool enabled) { assign(enabled_, enabled); }
void DisguiseConnection::setInterface(const QString& interface) { assign(interface_, interface); }
void DisguiseConnection::setHostname(const QString& hostname) { assign(hostname_, hostname); }
void DisguiseConnection::setMethod(Method method) { assign(method_, method); }
void DisguiseConnection::setPort(std::int64_t port) { assign(port_, port); }
void DisguiseConnection::setStreamFraming(OSCStreamFraming framing) { assign(streamFraming_, framing); }
void DisguiseConnection::setVariables(std::vector<OSCAddressVariable> variables) { assign(variables_, variables); }
void DisguiseConnection::setIgnoreBundleTimeTags(bool ignore) { assign(ignoreBundleTimeTags_, ignore); }

OSCTransportSettings DisguiseConnection::transportSettings() const {
    return {method_, interface_, hostname_, port_, streamFraming_};
}

std::shared_ptr<DisguiseConnection> DisguiseConnection::duplicate() const {
    auto copy = makeConnection<DisguiseConnection>();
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
