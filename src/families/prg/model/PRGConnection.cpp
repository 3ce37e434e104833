#include "families/prg/model/PRGConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/prg/model/PRGConnectionHandler.h"

#include <algorithm>

namespace kestrin {

namespace {
ConnectionType prgConnectionType() {
    return describedConnectionType<PRGConnection>([] { return makePRGConnection(); }, &PRGConnection::duplicate);
}
const ConnectionTypeRegistration type(ConnectionKind::prg, prgConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::prg, PRGConnectionHandler::descriptor());
} // namespace

std::int64_t PRGConnection::portFor(std::int64_t consoleNumber) {
    // Any number past these gives the same port, and the product stays small.
    const std::int64_t bounded = std::clamp<std::int64_t>(consoleNumber, -1'000'000, 1'000'000);
    return std::min<std::int64_t>(bounded * 10000, 64535) + 1000;
}

PRGConnection::PRGConnection()
    : CueFeedConnection(localized("CONNECTION_PRG_TITLE"), QString::fromLatin1(defaultHostname),
                        portFor(defaultConsoleNumber)) {}

void PRGConnection::setConsoleNumber(std::int64_t consoleNumber) {
    if (consoleNumber == consoleNumber_) return;
    consoleNumber_ = consoleNumber;
    port_ = portFor(consoleNumber);
    notifySettingsChanged();
}

const ConnectionFields<PRGConnection>& PRGConnection::fields() {
    using C = PRGConnection;
    static const ConnectionFields<C> description{
        requiredField<C, std::int64_t>("consoleNumber", &C::consoleNumber_, fieldcodecs::integer())
            .copiedBy([](C& copy, const C& source) {
                copy.consoleNumber_ = source.consoleNumber_;
                copy.port_ = portFor(source.consoleNumber_);
            })
            .shownAs<std::int64_t>(fieldforms::stepper("CONNECTION_PRG_CONSOLE_NUMBER_LABEL",
                                                       "CONNECTION_PRG_CONSOLE_NUMBER_PLACEHOLDER",
                                                       minimumConsoleNumber, maximumConsoleNumber),
                                   &C::consoleNumber, &C::setConsoleNumber),
    };
    return description;
}

stored::Json PRGConnection::encode() const { return fields().encode(*this); }

std::shared_ptr<PRGConnection> PRGConnection::decode(const stored::Json& json) {
    // Read before anything links back to it: reading is no edit.
    auto connection = std::make_shared<PRGConnection>();
    fields().decode(*connection, json, "prgConnections");
    connection->port_ = portFor(connection->consoleNumber_);
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

std::shared_ptr<PRGConnection> PRGConnection::duplicate(const PRGConnection& other) {
    auto copy = std::make_shared<PRGConnection>();
    fields().copy(*copy, other);
    copy->info().setConnection(std::weak_ptr<ConnectionBase>(copy));
    return copy;
}

std::shared_ptr<PRGConnection> makePRGConnection() { return makeConnection<PRGConnection>(); }

} // namespace kestrin
