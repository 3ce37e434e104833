#include "families/disguise/model/DisguiseConnection.h"

#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/disguise/model/DisguiseConnectionHandler.h"

namespace kestrin {

namespace {
const ConnectionTypeRegistration type(ConnectionKind::disguise, DisguiseConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::disguise, DisguiseConnectionHandler::descriptor());
} // namespace

} // namespace kestrin
