#pragma once

#include "models/network/connections/OSCVariableConnectionHandler.h"
#include "models/network/connections/disguise/DisguiseConnection.h"

namespace kestrin {

extern template class OSCVariableConnectionHandler<DisguiseFamily>;
using DisguiseConnectionHandler = OSCVariableConnectionHandler<DisguiseFamily>;

} // namespace kestrin
