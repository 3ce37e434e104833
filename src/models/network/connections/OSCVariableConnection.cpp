/*
 * Implements an OSC connection once as a template and builds it for two families, which supply the
 * default name. A single table, built in fields(), drives copying, encoding, decoding and the list
 * of stored members, so these four stay in step. The setters hand each new value to assign
 * together with the member it replaces.
 */
#include "models/network/connections/OSCVariableConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/connections/customosc/CustomOSCConnection.h"
#include "models/network/connections/disguise/DisguiseConnection.h"

namespace kestrin {

template <class Family>
OSCVariableConnection<Family>::OSCVariableConnection() : Connection(localized(Family::defaultNameKey)) {}

template <class Family>
void OSCVariableConnection<Family>::setMethod(Method method) {
    assign(method_, method);
}
template <class Family>
void OSCVariableConnection<Family>::setPort(std::int64_t port) {
    assign(port_, port);
}
template <class Family>
void OSCVariableConnection<Family>::setStreamFraming(OSCStreamFraming framing) {
    assign(streamFraming_, framing);
}
template <class Family>
void OSCVariableConnection<Family>::setVariables(std::vector<OSCAddressVariable> variables) {
    assign(variables_, variables);
}
template <class Family>
void OSCVariableConnection<Family>::setIgnoreBundleTimeTags(bool ignore) {
    assign(ignoreBundleTimeTags_, ignore);
}

template <class Family>
OSCTransportSettings OSCVariableConnection<Family>::transportSettings() const {
    return {method_, interface(), hostname(), port_, streamFraming_};
}

template <class Family>
const ConnectionFields<OSCVariableConnection<Family>>& OSCVariableConnection<Family>::fields() {
    namespace codecs = fieldcodecs;
    using C = OSCVariableConnection;
    // Built on the first call and shared by every connection of the same family; each family has
    // its own table.
    static const ConnectionFields<C> description = [] {
        // Stored from 1; 0 is no method.
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) -> std::optional<Method> {
                // The bounds must follow the enum: stored 1 to 3 become values 0 to 2, while 0 or
                // 4 yields no method.
                if (raw < 1 || raw > 3) return std::nullopt;
                return static_cast<Method>(raw - 1);
            },
            "is not an OSC transport method");
        // Writing adds the one that reading takes off, so value 2 is stored as 3 and read back as
        // 2. Both halves must shift alike.
        const FieldCodec<Method> storedMethod{
            [](const Method& m) { return stored::Json(static_cast<std::int64_t>(m) + 1); }, method.read};
        const auto framing = codecs::rawEnum<OSCStreamFraming>(
            [](std::int64_t raw) { return OSCStreamFramings::fromRaw(raw); }, "is not a framing");
        // Only the addresses are stored; a variable's id is its place.
        const FieldCodec<std::vector<OSCAddressVariable>> variables{
            [](const std::vector<OSCAddressVariable>& list) {
                stored::Json out = stored::Json::array();
                for (const auto& v : list) out.push_back(v.address());
                return out;
            },
            [](const stored::Json& value, const char* key) {
                std::vector<OSCAddressVariable> out;
                // The size is taken before the item is appended, so ids run 0, 1, 2 in stored
                // order. Variables with ids 5 and 9 come back as 0 and 1.
                for (const auto& item : stored::toArray(value, key))
                    out.emplace_back(static_cast<std::int64_t>(out.size()), stored::toString(item, key));
                return out;
            }};
        // The quoted names are the stored keys: renaming one cuts the link to data already saved
        // under it.
        return ConnectionFields<C>{
            requiredField("method", &C::method_, storedMethod),
            requiredField("streamFraming", &C::streamFraming_, framing),
            requiredField("port", &C::port_, codecs::integer()),
            requiredField("variables", &C::variables_, variables),
            optionalField("ignoreBundleTimeTags", &C::ignoreBundleTimeTags_, true, codecs::boolean()),
        };
    }();
    return description;
}

template <class Family>
std::shared_ptr<OSCVariableConnection<Family>> OSCVariableConnection<Family>::duplicate() const {
    auto copy = std::make_shared<OSCVariableConnection>();
    // A member of this class left out of the table would keep its constructed value in the copy.
    fields().copy(*copy, *this);
    // The link needs an owning shared_ptr, so it can't be made in the constructor. It is weak, so
    // it doesn't keep the copy alive.
    copy->info().setConnection(std::weak_ptr<ConnectionBase>(copy));
    return copy;
}

template <class Family>
stored::Json OSCVariableConnection<Family>::encode() const {
    return fields().encode(*this);
}

template <class Family>
std::shared_ptr<OSCVariableConnection<Family>> OSCVariableConnection<Family>::decode(const stored::Json& json) {
    auto connection = std::make_shared<OSCVariableConnection>();
    fields().decode(*connection, json, "connection");
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

template <class Family>
ConnectionType OSCVariableConnection<Family>::connectionType() {
    ConnectionType entry{[] { return std::static_pointer_cast<Connection>(makeConnection<OSCVariableConnection>()); },
                          [](const Connection& other) -> std::shared_ptr<Connection> {
                              // The families are distinct types, so a connection of the other
                              // family gives null here rather than a wrong copy.
                              auto* typed = dynamic_cast<const OSCVariableConnection*>(&other);
                              return typed ? typed->duplicate() : nullptr;
                          }};
    entry.members = [] { return fields().storedMembers(); };
    return entry;
}

// The template bodies live in this source file, so a further family needs its own instantiation
// here to link.
template class OSCVariableConnection<CustomOSCFamily>;
template class OSCVariableConnection<DisguiseFamily>;

} // namespace kestrin
