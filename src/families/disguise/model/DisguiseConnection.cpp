#include "families/disguise/model/DisguiseConnection.h"

#include "families/disguise/model/DisguiseConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/OSCVariableConnectionDefinitions.h"
#include "models/network/connections/OSCVariableConnectionHandlerDefinitions.h"

namespace kestrin {

template class DescribedConnection<OSCVariableConnection<DisguiseFamily>, Connection>;
template class OSCVariableConnection<DisguiseFamily>;
template class OSCVariableConnectionHandler<DisguiseFamily>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::disguise, DisguiseConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::disguise, DisguiseConnectionHandler::descriptor());
} // namespace

} // namespace kestrin
