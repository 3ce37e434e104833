#include "families/customosc/model/CustomOSCConnection.h"

#include "families/customosc/model/CustomOSCConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/OSCVariableConnectionDefinitions.h"
#include "models/network/connections/OSCVariableConnectionHandlerDefinitions.h"

namespace kestrin {

template class DescribedConnection<OSCVariableConnection<CustomOSCFamily>, Connection>;
template class OSCVariableConnection<CustomOSCFamily>;
template class OSCVariableConnectionHandler<CustomOSCFamily>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::customOSC, CustomOSCConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::customOSC, CustomOSCConnectionHandler::descriptor());
} // namespace

} // namespace kestrin
