#include "families/emtech/model/EmtechConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/emtech/model/EmtechConnectionHandler.h"

namespace kestrin {

namespace {
ConnectionType emtechConnectionType() {
    return describedConnectionType<EmtechConnection>([] { return makeEmtechConnection(); },
                                                      &EmtechConnection::duplicate);
}
const ConnectionTypeRegistration type(ConnectionKind::emtech, emtechConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::emtech, EmtechConnectionHandler::descriptor());

FieldCodec<EmtechObservedStates> observedStatesCodec() {
    return {[](const EmtechObservedStates& states) {
                stored::Json out = stored::Json::array();
                for (const auto raw : states.rawValues()) out.push_back(raw);
                return out;
            },
            [](const stored::Json& value, const char* key) {
                EmtechObservedStates states{false, false};
                for (const auto& item : stored::toArray(value, key)) {
                    // A state this version does not know is skipped.
                    const auto raw = stored::toInteger(item, key, INT64_MIN, INT64_MAX);
                    if (raw == static_cast<std::int64_t>(EmtechPlayback::State::active)) states.active = true;
                    if (raw == static_cast<std::int64_t>(EmtechPlayback::State::inactive)) states.inactive = true;
                }
                return states;
            }};
}
} // namespace

std::vector<std::int64_t> EmtechObservedStates::rawValues() const {
    std::vector<std::int64_t> out;
    if (active) out.push_back(static_cast<std::int64_t>(EmtechPlayback::State::active));
    if (inactive) out.push_back(static_cast<std::int64_t>(EmtechPlayback::State::inactive));
    return out;
}

EmtechConnection::EmtechConnection()
    : CueFeedConnection(localized("CONNECTION_EMTECH_TITLE"), QString::fromLatin1(defaultHostname), defaultPort) {}

QString EmtechConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_INTERFACE_DEFAULT") : interface();
}

void EmtechConnection::setObserveStateActive(bool on) {
    auto states = observeStates_;
    states.active = on;
    setObserveStates(states);
}

void EmtechConnection::setObserveStateInactive(bool on) {
    auto states = observeStates_;
    states.inactive = on;
    setObserveStates(states);
}

const ConnectionFields<EmtechConnection>& EmtechConnection::fields() {
    using C = EmtechConnection;
    static const ConnectionFields<C> description{
        // Kept as stored: a port no socket takes stops only this connection.
        requiredField<C, std::int64_t>("port", &C::port_, fieldcodecs::integer())
            .shownAs<std::int64_t>(
                fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                &C::setPort),
        requiredField<C, EmtechObservedStates>("observeStates", &C::observeStates_, observedStatesCodec()),
    };
    return description;
}

stored::Json EmtechConnection::encode() const { return fields().encode(*this); }

std::shared_ptr<EmtechConnection> EmtechConnection::decode(const stored::Json& json) {
    // Read before anything links back to it: reading is no edit.
    auto connection = std::make_shared<EmtechConnection>();
    fields().decode(*connection, json, "emtechConnections");
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

std::shared_ptr<EmtechConnection> EmtechConnection::duplicate(const EmtechConnection& other) {
    auto copy = std::make_shared<EmtechConnection>();
    fields().copy(*copy, other);
    copy->info().setConnection(std::weak_ptr<ConnectionBase>(copy));
    return copy;
}

std::shared_ptr<EmtechConnection> makeEmtechConnection() { return makeConnection<EmtechConnection>(); }

} // namespace kestrin
