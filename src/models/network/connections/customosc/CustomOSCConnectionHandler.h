#pragma once

#include "models/network/connections/OSCVariableConnectionHandler.h"
#include "models/network/connections/customosc/CustomOSCConnection.h"

namespace kestrin {

extern template class OSCVariableConnectionHandler<CustomOSCFamily>;
using CustomOSCConnectionHandler = OSCVariableConnectionHandler<CustomOSCFamily>;

} // namespace kestrin
