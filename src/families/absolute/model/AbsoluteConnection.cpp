#include "families/absolute/model/AbsoluteConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"

namespace kestrin {

namespace {
ConnectionType absoluteConnectionType() {
    return describedConnectionType<AbsoluteConnection>([] { return makeAbsoluteConnection(); },
                                                        &AbsoluteConnection::duplicate);
}
const ConnectionTypeRegistration type(ConnectionKind::absolute, absoluteConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::absolute, AbsoluteConnectionHandler::descriptor());
} // namespace

AbsoluteConnection::AbsoluteConnection()
    : CueFeedConnection(localized("CONNECTION_ABSOLUTE_TITLE"), QString::fromLatin1(defaultHostname), defaultPort) {}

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

stored::Json AbsoluteConnection::encode() const { return fields().encode(*this); }

std::shared_ptr<AbsoluteConnection> AbsoluteConnection::decode(const stored::Json& json) {
    // Read before anything links back to it: reading is no edit.
    auto connection = std::make_shared<AbsoluteConnection>();
    fields().decode(*connection, json, "absoluteConnections");
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

std::shared_ptr<AbsoluteConnection> AbsoluteConnection::duplicate(const AbsoluteConnection& other) {
    auto copy = std::make_shared<AbsoluteConnection>();
    fields().copy(*copy, other);
    copy->info().setConnection(std::weak_ptr<ConnectionBase>(copy));
    return copy;
}

std::shared_ptr<AbsoluteConnection> makeAbsoluteConnection() { return makeConnection<AbsoluteConnection>(); }

} // namespace kestrin
