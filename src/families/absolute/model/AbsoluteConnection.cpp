#include "families/absolute/model/AbsoluteConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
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
        portField<C>(),
    };
    return description;
}

std::shared_ptr<AbsoluteConnection> makeAbsoluteConnection() { return AbsoluteConnection::make(); }

} // namespace kestrin
