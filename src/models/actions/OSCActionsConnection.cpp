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

std::shared_ptr<OSCActionsConnection> makeOSCActionsConnection() {
    return makeConnection<OSCActionsConnection>();
}

} // namespace kestrin
