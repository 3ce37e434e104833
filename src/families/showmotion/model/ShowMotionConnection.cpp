#include "families/showmotion/model/ShowMotionConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
#include "families/showmotion/model/ShowMotionConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<ShowMotionConnection, CueFeedStatesConnectionOf<ShowMotionPlayback::State>>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::showMotion, ShowMotionConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::showMotion, ShowMotionConnectionHandler::descriptor());
} // namespace

ShowMotionConnection::ShowMotionConnection()
    : DescribedConnection(localized("CONNECTION_SHOW_MOTION_TITLE"), QString::fromLatin1(defaultHostname),
                          defaultPort, defaultObserveStates()) {}

const ConnectionFields<ShowMotionConnection>& ShowMotionConnection::fields() {
    return portAndStatesFields<ShowMotionConnection>(&ShowMotionPlayback::stateFromRaw);
}

std::shared_ptr<ShowMotionConnection> makeShowMotionConnection() { return ShowMotionConnection::make(); }

} // namespace kestrin
