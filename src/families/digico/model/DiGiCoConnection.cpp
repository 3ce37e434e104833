#include "families/digico/model/DiGiCoConnection.h"

#include "families/digico/model/DiGiCoConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

template class DescribedConnection<DiGiCoConnection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::digico, DiGiCoConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::digico, DiGiCoConnectionHandler::descriptor());
} // namespace

DiGiCoConnection::DiGiCoConnection() : DescribedConnection(localized("CONNECTION_DIGICO_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

void DiGiCoConnection::setSendPort(std::int64_t port) { assign(sendPort_, port); }
void DiGiCoConnection::setReceivePort(std::int64_t port) { assign(receivePort_, port); }

QString DiGiCoConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface();
}

const ConnectionFields<DiGiCoConnection>& DiGiCoConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = DiGiCoConnection;
    static const ConnectionFields<C> description{
        requiredField<C, std::int64_t>("sendPort", &C::sendPort_, codecs::integer())
            .shownAs<std::int64_t>(fieldforms::sendPort(), &C::sendPort, &C::setSendPort),
        requiredField<C, std::int64_t>("receivePort", &C::receivePort_, codecs::integer())
            .shownAs<std::int64_t>(fieldforms::receivePort(), &C::receivePort, &C::setReceivePort),
    };
    return description;
}

std::shared_ptr<DiGiCoConnection> makeDiGiCoConnection() { return DiGiCoConnection::make(); }

} // namespace kestrin
