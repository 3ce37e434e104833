#pragma once

#include "models/network/connections/OSCVariableConnectionHandler.h"
#include "families/customosc/model/CustomOSCConnection.h"

namespace kestrin {

extern template class OSCVariableConnectionHandler<CustomOSCFamily>;
using CustomOSCConnectionHandler = OSCVariableConnectionHandler<CustomOSCFamily>;

} // namespace kestrin
