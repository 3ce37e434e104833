#pragma once

#include "models/network/ActionsConnection.h"
#include "models/network/ConnectionHandlerBase.h"

namespace kestrin {

// The live half of an actions source, driven by the network model like a
// connection handler (on the main thread; its queue is the family's).
class ActionsConnectionHandler : public ConnectionHandlerBase<ActionsConnection> {};

} // namespace kestrin
