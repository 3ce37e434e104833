/*
 * Gives an ETC Response connection its stored form, its settings form and its show-control filter.
 * Two namespace-scope constants register the connection type and its handler descriptor under the
 * same kind while the program's statics are built. The table from fields() then ties JSON keys to
 * members, defaults and codecs, and ties some of them to form controls that work through the
 * public getters and setters. The filter has a codec of its own, which goes through encode and
 * decode and refuses unknown codes.
 */
#include "families/etcresponse/model/ETCResponseConnection.h"

#include "families/etcresponse/model/ETCResponseConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

// The explicit instantiation emits the base template's members in this translation unit, where
// ConnectionFields is a complete type; the class header only forward declares it.
template class DescribedConnection<ETCResponseConnection, CueFeedConnection>;

namespace {
// Nothing refers to these two constants by name: constructing them is what has the effect. Within
// this translation unit they are built from top to bottom, so the type is registered before its
// handlers.
const ConnectionTypeRegistration type(ConnectionKind::etcResponse, ETCResponseConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::etcResponse,
                                             ETCResponseConnectionHandler::descriptor());

// The range goes to toInteger before the cast, so a stored 256 is not wrapped to 0 and taken for
// another code.
std::uint8_t byteOf(const stored::Json& json, const char* key) {
    return static_cast<std::uint8_t>(stored::toInteger(stored::require(json, key), key, 0, 255));
}
} // namespace

// All three tests must hold. With a filter of device 5 and "all" for the rest, a message to device
// 5 passes, one to device 6 does not, and one to all-call passes although the filter names a
// single device.
bool ETCResponseConnectionMSC::passes(const MIDIShowControl& message) const {
    const bool device = deviceId.isAll() || message.deviceId == MSCDeviceID::allCallRaw || deviceId.raw == message.deviceId;
    const bool format = commandFormat == MSCCommandFormat::all || MSCCommandFormats::raw(commandFormat) == message.commandFormat;
    const bool commandMatches = command == MSCCommand::all || command == message.command;
    return device && format && commandMatches;
}

// "all" is written as its own code and not left out, because decode requires all three members.
stored::Json ETCResponseConnectionMSC::encode() const {
    stored::Json json = stored::Json::object();
    json["deviceId"] = deviceId.raw;
    json["commandFormat"] = MSCCommandFormats::raw(commandFormat);
    json["command"] = mscCommandRaw(command);
    return json;
}

// Each member is checked twice: byteOf wants a number that fits one byte, then fromRaw wants a
// code it knows. Any failure throws before the return, so the caller gets no half-filled filter.
ETCResponseConnectionMSC ETCResponseConnectionMSC::decode(const stored::Json& json) {
    stored::toObject(json, "msc");
    ETCResponseConnectionMSC msc;
    const auto device = MSCDeviceID::fromRaw(byteOf(json, "deviceId"));
    if (!device) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
    msc.deviceId = *device;
    const auto format = MSCCommandFormats::fromRaw(byteOf(json, "commandFormat"));
    if (!format) throw StoredValueError("\"commandFormat\" is no MIDI Show Control command format");
    msc.commandFormat = *format;
    const auto command = mscCommandFromRaw(byteOf(json, "command"));
    if (!command) throw StoredValueError("\"command\" is no MIDI Show Control command");
    msc.command = *command;
    return msc;
}

// The remaining members start from the initialisers in the class. Those repeat the defaults in
// fields(), so change both together, or a new connection will differ from one loaded without the
// key.
ETCResponseConnection::ETCResponseConnection()
    : DescribedConnection(localized("CONNECTION_ETC_RESPONSE_TITLE"), QString::fromLatin1(defaultHostname),
                          defaultPort) {}

void ETCResponseConnection::setModel(ResponseGateway model) { assign(model_, model); }
void ETCResponseConnection::setTerminator(ResponseTerminator terminator) { assign(terminator_, terminator); }
void ETCResponseConnection::setIsMulticast(bool multicast) { assign(isMulticast_, multicast); }
void ETCResponseConnection::setMSC(ETCResponseConnectionMSC msc) { assign(msc_, msc); }
void ETCResponseConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

const ConnectionFields<ETCResponseConnection>& ETCResponseConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = ETCResponseConnection;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ConnectionFields<C> description = [] {
        // Any integer reads: 2 is the MIDI gateway, everything else SMPTE.
        const FieldCodec<ResponseGateway> format{
            [](const ResponseGateway& g) { return stored::Json(static_cast<std::int64_t>(g)); },
            [](const stored::Json& value, const char* key) {
                // A stored 7 loads as SMPTE and is saved again as SMPTE's own number, since the
                // writer casts the enumerator. For the same reason the MIDI enumerator must keep
                // the value 2.
                return stored::toInteger(value, key, INT64_MIN, INT64_MAX) == 2 ? ResponseGateway::midi
                                                                                 : ResponseGateway::smpte;
            }};
        const FieldCodec<ResponseTerminator> terminator{
            [](const ResponseTerminator& t) { return stored::Json(std::string(ResponseTerminators::rawText(t))); },
            [](const stored::Json& value, const char* key) {
                // Unlike the format, an unknown text does not fall back to the default.
                if (const auto t = ResponseTerminators::fromRawText(stored::toString(value, key))) return *t;
                throw StoredValueError("The value of \"" + std::string(key) + "\" is no line terminator");
            }};
        // The key is ignored here: errors from decode name the inner member, such as "deviceId".
        const FieldCodec<ETCResponseConnectionMSC> msc{
            [](const ETCResponseConnectionMSC& m) { return m.encode(); },
            [](const stored::Json& value, const char*) { return ETCResponseConnectionMSC::decode(value); }};
        const auto gatewayChoices = [] {
            std::vector<FieldChoice> out;
            for (const auto g : ResponseGateways::allCases())
                out.push_back({static_cast<std::int64_t>(g), ResponseGateways::label(g)});
            return out;
        };
        // The form identifies a terminator by its enumerator number while the file holds its text,
        // so the numbers here never reach storage.
        const auto terminatorChoices = [] {
            std::vector<FieldChoice> out;
            for (const auto t : ResponseTerminators::allCases())
                out.push_back({static_cast<std::int64_t>(t), ResponseTerminators::label(t)});
            return out;
        };
        // The third argument is the value a document without that key loads with. Entries without
        // shownAs are stored but have no form control described here. The five required keys are
        // not part of this table.
        return ConnectionFields<C>{
            optionalField("format", &C::model_, ResponseGateway::smpte, format)
                .shownAs<ResponseGateway>(fieldforms::choice("CONNECTION_ETC_RESPONSE_MODEL_LABEL", gatewayChoices),
                                          &C::model, &C::setModel),
            optionalField("terminator", &C::terminator_, ResponseTerminator::carriageReturn, terminator)
                .shownAs<ResponseTerminator>(
                    fieldforms::choice("CONNECTION_ETC_RESPONSE_TERMINATOR_LABEL", terminatorChoices), &C::terminator,
                    &C::setTerminator),
            // Kept as stored: a port no socket takes stops only this connection.
            optionalField<C, std::int64_t>("port", &C::port_, defaultPort, codecs::integer())
                .shownAs<std::int64_t>(
                    fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"),
                    &C::port, &C::setPort),
            optionalField("isMulticast", &C::isMulticast_, false, codecs::boolean()),
            optionalField("msc", &C::msc_, ETCResponseConnectionMSC{}, msc),
            optionalField("timecodeActionsObserved", &C::timecodeActionsObserved_, false, codecs::boolean()),
        };
    }();
    return description;
}

std::shared_ptr<ETCResponseConnection> makeETCResponseConnection() {
    return ETCResponseConnection::make();
}

} // namespace kestrin
