#include "families/hudson/model/HudsonConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
#include "families/hudson/model/HudsonConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<HudsonConnection, CueFeedStatesConnectionOf<HudsonCue::State>>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::hudson, HudsonConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::hudson, HudsonConnectionHandler::descriptor());
} // namespace

HudsonConnection::HudsonConnection()
    : DescribedConnection(localized("CONNECTION_HUDSON_TITLE"), QString::fromLatin1(defaultHostname), defaultPort,
                          defaultObserveStates()) {}

const ConnectionFields<HudsonConnection>& HudsonConnection::fields() {
    return portAndStatesFields<HudsonConnection>(&HudsonCue::stateFromRaw);
}

std::shared_ptr<HudsonConnection> makeHudsonConnection() { return HudsonConnection::make(); }

} // namespace kestrin
