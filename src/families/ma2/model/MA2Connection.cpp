/*
 * Defines the stored form and the editable form of a grandMA2 connection in one table of fields.
 * Loading and saving use the table's codecs, the editor rows use its forms with the getters and
 * setters, and a duplicate follows its copy rules. The setters pass through assign, so an edit
 * from a row and one from code take the same path. Static registrations tie the connection kind to
 * this type and to its handler.
 */
#include "families/ma2/model/MA2Connection.h"

#include "families/ma2/model/MA2ConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

// The template's members are instantiated here, where ConnectionFields is included; the header
// only declares it.
template class DescribedConnection<MA2Connection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::ma2, MA2Connection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::ma2, MA2ConnectionHandler::descriptor());
} // namespace

stored::Json MA2ConnectionMSC::encode() const {
    stored::Json json = stored::Json::object();
    json["deviceId"] = deviceId.raw;
    return json;
}

MA2ConnectionMSC MA2ConnectionMSC::decode(const stored::Json& json) {
    // The result is not used; the call is there for its check that the value is an object.
    stored::toObject(json, "msc");
    // Two checks in a row: the range admits 0 to 255, then fromRaw refuses what is no device id.
    // 200 passes the first and throws at the second, while 255 passes both and means all devices.
    const auto raw = stored::toInteger(stored::require(json, "deviceId"), "deviceId", 0, 255);
    const auto device = MSCDeviceID::fromRaw(static_cast<int>(raw));
    if (!device) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
    return {*device};
}

MA2Connection::MA2Connection() : DescribedConnection(localized("CONNECTION_MA2_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

// The order here is the order of the choices in the method row.
const std::vector<MA2Connection::Method>& MA2Connection::allMethods() {
    static const std::vector<Method> all{Method::udp, Method::midiInputConnection, Method::midiInput};
    return all;
}

QString MA2Connection::label(Method method) {
    switch (method) {
    case Method::udp: return localized("CONNECTION_MA2_METHOD_UDP_LABEL");
    case Method::midiInputConnection: return localized("CONNECTION_MA2_METHOD_CONNECTION_LABEL");
    case Method::midiInput: return localized("CONNECTION_MA2_METHOD_INPUT_LABEL");
    }
    // Reached only by a value that is no enumerator; the switch has no default, so a compiler can
    // warn when a new method lacks a label.
    return {};
}

// The limits bind the editor's row only. setPort itself checks no range, so a port of 7000 set
// from elsewhere is kept.
FieldForm MA2Connection::portForm() {
    auto form = fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER");
    form.minimum = minimumEditedPort;
    form.maximum = maximumEditedPort;
    return form;
}

void MA2Connection::setPort(std::int64_t port) { assign(port_, port); }
void MA2Connection::setMethod(Method method) { assign(method_, method); }
void MA2Connection::setMSC(MA2ConnectionMSC msc) { assign(msc_, msc); }
void MA2Connection::setMidiOutputIdentifier(std::int32_t identifier) { assign(midiOutputIdentifier_, identifier); }
void MA2Connection::setMidiInputIdentifier(std::optional<std::int32_t> identifier) {
    assign(midiInputIdentifier_, identifier);
}

const ConnectionFields<MA2Connection>& MA2Connection::fields() {
    namespace codecs = fieldcodecs;
    using C = MA2Connection;
    // Built on the first call and shared by all connections of this type.
    static const ConnectionFields<C> description = [] {
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) -> std::optional<Method> {
                // The range is tested before the cast, so a stored 0 or 4 is refused and never
                // becomes a Method without a name. A new method needs this limit raised along with
                // allMethods and label.
                if (raw < 1 || raw > 3) return std::nullopt;
                return static_cast<Method>(raw);
            },
            "is no grandMA2 input method");
        const FieldCodec<MA2ConnectionMSC> msc{
            [](const MA2ConnectionMSC& m) { return m.encode(); },
            [](const stored::Json& value, const char*) { return MA2ConnectionMSC::decode(value); }};
        // A choice carries the enumerator's number, the same one that is stored: 1 for UDP, 2 for
        // the console's output, 3 for the virtual input.
        const auto methodChoices = [] {
            std::vector<FieldChoice> out;
            for (const auto m : allMethods()) out.push_back({static_cast<std::int64_t>(m), label(m)});
            return out;
        };
        return ConnectionFields<C>{
            requiredField<C, std::int64_t>("port", &C::port_, codecs::integer())
                .shownAs<std::int64_t>(portForm(), &C::port, &C::setPort),
            requiredField("method", &C::method_, method)
                .shownAs<Method>(fieldforms::choice("CONNECTION_MA2_METHOD_LABEL", methodChoices), &C::method,
                                 &C::setMethod),
            requiredField("msc", &C::msc_, msc)
                .shownAs<std::int64_t>(
                    fieldforms::mscDeviceId(), [](const C& c) { return std::int64_t(c.msc().deviceId.raw); },
                    [](C& c, std::int64_t raw) {
                        // The row edits a plain number. One that is no device id, such as 200,
                        // leaves the connection unchanged.
                        if (const auto id = MSCDeviceID::fromRaw(static_cast<int>(raw))) c.setMSC({*id});
                    }),
            // A duplicate publishes its own virtual input when it first runs.
            unsetWhenAbsentField("midiInputIdentifier", &C::midiInputIdentifier_, codecs::integer32())
                .copiedBy([](C& copy, const C&) { copy.midiInputIdentifier_.reset(); }),
            requiredField("midiOutputIdentifier", &C::midiOutputIdentifier_, codecs::integer32()),
        };
    }();
    return description;
}

std::shared_ptr<MA2Connection> makeMA2Connection() { return MA2Connection::make(); }

} // namespace kestrin
