#pragma once

#include "models/network/connections/OSCVariableConnectionHandler.h"
#include "families/disguise/model/DisguiseConnection.h"

namespace kestrin {

extern template class OSCVariableConnectionHandler<DisguiseFamily>;
using DisguiseConnectionHandler = OSCVariableConnectionHandler<DisguiseFamily>;

} // namespace kestrin
