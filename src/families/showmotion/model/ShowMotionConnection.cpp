#include "families/showmotion/model/ShowMotionConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/ObservedStates.h"
#include "families/showmotion/model/ShowMotionConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<ShowMotionConnection, CueFeedStatesConnectionOf<ShowMotionPlayback::State>>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::showMotion, ShowMotionConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::showMotion, ShowMotionConnectionHandler::descriptor());
} // namespace

const std::set<ShowMotionPlayback::State>& ShowMotionConnection::defaultObserveStates() {
    static const std::set<State> states{State::running, State::systemFault, State::completed};
    return states;
}

ShowMotionConnection::ShowMotionConnection()
    : DescribedConnection(localized("CONNECTION_SHOW_MOTION_TITLE"), QString::fromLatin1(defaultHostname),
                          defaultPort, defaultObserveStates()) {}

const ConnectionFields<ShowMotionConnection>& ShowMotionConnection::fields() {
    using C = ShowMotionConnection;
    static const ConnectionFields<C> description{
        // Kept as stored: a port no socket takes stops only this connection.
        requiredField<C, std::int64_t>("port", &C::port_, fieldcodecs::integer())
            .shownAs<std::int64_t>(
                fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                &C::setPort),
        requiredField<C, std::set<State>>("observeStates", &C::observeStates_,
                                          observedstates::codec<State>(&ShowMotionPlayback::stateFromRaw)),
    };
    return description;
}

std::shared_ptr<ShowMotionConnection> makeShowMotionConnection() { return ShowMotionConnection::make(); }

} // namespace kestrin
