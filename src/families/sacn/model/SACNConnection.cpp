#include "families/sacn/model/SACNConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/sacn/model/SACNConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<SACNConnection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::sACN, SACNConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::sACN, SACNConnectionHandler::descriptor());

FieldCodec<std::uint16_t> universeCodec() {
    return {[](const std::uint16_t& universe) { return stored::Json(std::int64_t(universe)); },
            [](const stored::Json& value, const char* key) {
                return static_cast<std::uint16_t>(stored::toInteger(value, key, 0, 65535));
            }};
}
} // namespace

SACNConnection::SACNConnection() : DescribedConnection(localized("CONNECTION_SACN_TITLE")) {
    // Before a shared owner holds it: a default, not an edit.
    setEnabled(false);
}

void SACNConnection::setUniverse(std::uint16_t universe) {
    if (universe == universe_) return;
    universe_ = universe;
    Q_EMIT universeChanged();
    notifySettingsChanged();
}

const ConnectionFields<SACNConnection>& SACNConnection::fields() {
    using C = SACNConnection;
    static const ConnectionFields<C> description{
        {
            // The interface is kept, the hostname is not.
            ConnectionField<C>{"interface",
                               [](const C& c, stored::Json& object) { object["interface"] = c.interface().toStdString(); },
                               [](C& c, const stored::Json& object) {
                                   const auto& stored = stored::require(object, "interface");
                                   c.readStoredInterface(QString::fromStdString(stored::toString(stored, "interface")));
                               },
                               [](C& copy, const C& source) { copy.setInterface(source.interface()); }},
            requiredField<C, std::uint16_t>("universe", &C::universe_, universeCodec())
                .shownAs<std::int64_t>(fieldforms::stepper("CONNECTION_SACN_UNIVERSE_LABEL",
                                                           "CONNECTION_SACN_UNIVERSE_PLACEHOLDER", minimumUniverse,
                                                           maximumUniverse),
                                       &C::universe,
                                       [](C& c, std::int64_t universe) {
                                           if (universe >= minimumUniverse && universe <= maximumUniverse)
                                               c.setUniverse(static_cast<std::uint16_t>(universe));
                                       }),
        },
        CommonMembers{true, false}};
    return description;
}

std::shared_ptr<SACNConnection> makeSACNConnection() { return SACNConnection::make(); }

} // namespace kestrin
