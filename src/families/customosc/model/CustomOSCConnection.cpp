#include "families/customosc/model/CustomOSCConnection.h"

#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/customosc/model/CustomOSCConnectionHandler.h"

namespace kestrin {

namespace {
const ConnectionTypeRegistration type(ConnectionKind::customOSC, CustomOSCConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::customOSC, CustomOSCConnectionHandler::descriptor());
} // namespace

} // namespace kestrin
