#include "families/hudson/model/HudsonConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/ObservedStates.h"
#include "families/hudson/model/HudsonConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<HudsonConnection, CueFeedStatesConnectionOf<HudsonCue::State>>;

namespace {

const ConnectionTypeRegistration type(ConnectionKind::hudson, HudsonConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::hudson, HudsonConnectionHandler::descriptor());

} // namespace

const std::set<HudsonCue::State>& HudsonConnection::defaultObserveStates() {
    static const std::set<State> states{State::running, State::stopped, State::completed};
    return states;
}

HudsonConnection::HudsonConnection()
    : DescribedConnection(localized("CONNECTION_HUDSON_TITLE"), QString::fromLatin1(defaultHostname), defaultPort,
                          defaultObserveStates()) {}

const ConnectionFields<HudsonConnection>& HudsonConnection::fields() {
    using C = HudsonConnection;
    static const ConnectionFields<C> description{
        // Kept as stored: a port no socket takes stops only this connection.
        requiredField<C, std::int64_t>("port", &C::port_, fieldcodecs::integer())
            .shownAs<std::int64_t>(
                fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                &C::setPort),
        requiredField<C, std::set<State>>("observeStates", &C::observeStates_,
                                          observedstates::codec<State>(&HudsonCue::stateFromRaw)),
    };
    return description;
}

std::shared_ptr<HudsonConnection> makeHudsonConnection() { return HudsonConnection::make(); }

} // namespace kestrin
