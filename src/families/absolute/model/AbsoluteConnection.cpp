#include "families/absolute/model/AbsoluteConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<AbsoluteConnection, CueFeedConnection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::absolute, AbsoluteConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::absolute, AbsoluteConnectionHandler::descriptor());
} // namespace

AbsoluteConnection::AbsoluteConnection()
    : DescribedConnection(localized("CONNECTION_ABSOLUTE_TITLE"), QString::fromLatin1(defaultHostname), defaultPort) {}

const ConnectionFields<AbsoluteConnection>& AbsoluteConnection::fields() {
    using C = AbsoluteConnection;
    static const ConnectionFields<C> description{
        // Kept as stored: a port no socket takes stops only this connection.
        requiredField<C, std::int64_t>("port", &C::port_, fieldcodecs::integer())
            .shownAs<std::int64_t>(
                fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                &C::setPort),
    };
    return description;
}

std::shared_ptr<AbsoluteConnection> makeAbsoluteConnection() { return AbsoluteConnection::make(); }

} // namespace kestrin
