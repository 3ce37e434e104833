#include "models/network/connections/customosc/CustomOSCConnection.h"

#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/customosc/CustomOSCConnectionHandler.h"

namespace kestrin {

namespace {
const ConnectionTypeRegistration type(ConnectionKind::customOSC, CustomOSCConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::customOSC, CustomOSCConnectionHandler::descriptor());
} // namespace

} // namespace kestrin
