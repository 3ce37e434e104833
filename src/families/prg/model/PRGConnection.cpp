#include "families/prg/model/PRGConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/prg/model/PRGConnectionHandler.h"

#include <algorithm>

namespace kestrin {

template class DescribedConnection<PRGConnection, CueFeedConnection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::prg, PRGConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::prg, PRGConnectionHandler::descriptor());
} // namespace

std::int64_t PRGConnection::portFor(std::int64_t consoleNumber) {
    // Any number past these gives the same port, and the product stays small.
    const std::int64_t bounded = std::clamp<std::int64_t>(consoleNumber, -1'000'000, 1'000'000);
    return std::min<std::int64_t>(bounded * 10000, 64535) + 1000;
}

PRGConnection::PRGConnection()
    : DescribedConnection(localized("CONNECTION_PRG_TITLE"), QString::fromLatin1(defaultHostname),
                        portFor(defaultConsoleNumber)) {}

void PRGConnection::setConsoleNumber(std::int64_t consoleNumber) {
    if (consoleNumber == consoleNumber_) return;
    consoleNumber_ = consoleNumber;
    port_ = portFor(consoleNumber);
    notifySettingsChanged();
}

const ConnectionFields<PRGConnection>& PRGConnection::fields() {
    using C = PRGConnection;
    static const ConnectionFields<C> description =
        ConnectionFields<C>{
            requiredField<C, std::int64_t>("consoleNumber", &C::consoleNumber_, fieldcodecs::integer())
                .copiedBy([](C& copy, const C& source) {
                    copy.consoleNumber_ = source.consoleNumber_;
                    copy.port_ = portFor(source.consoleNumber_);
                })
                .shownAs<std::int64_t>(fieldforms::stepper("CONNECTION_PRG_CONSOLE_NUMBER_LABEL",
                                                           "CONNECTION_PRG_CONSOLE_NUMBER_PLACEHOLDER",
                                                           minimumConsoleNumber, maximumConsoleNumber),
                                       &C::consoleNumber, &C::setConsoleNumber),
        }
            .whenRead([](C& c) { c.port_ = portFor(c.consoleNumber_); });
    return description;
}

std::shared_ptr<PRGConnection> makePRGConnection() { return PRGConnection::make(); }

} // namespace kestrin
