/*
 * Holds the settings of a MIDI connection, moves them to and from JSON, and registers the kind
 * with its connection and handler factories during static initialisation. Edits go through the
 * setters, which report a change, while copySettings() and decode() write most fields directly.
 * encode() and decode() share their key names, so a key changed in one must change in the other.
 * Stored values are checked on the way in, and a bad one ends the read with StoredValueError.
 */
#include "models/network/connections/midi/MIDIConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/midi/MIDIConnectionHandler.h"
#include "platform/RtMidiBackend.h"

namespace kestrin {

namespace {
// The four functions are positional: make a default connection, copy one, read one from JSON,
// write one to JSON. They work on the base class, so copying and writing must first find out
// whether they were given a MIDI connection.
ConnectionType midiConnectionType() {
    return {[]() -> std::shared_ptr<Connection> { return makeMIDIConnection(); },
            [](const Connection& other) -> std::shared_ptr<Connection> {
                const auto* midi = dynamic_cast<const MIDIConnection*>(&other);
                // A connection of another kind cannot be copied here; the caller gets null and has
                // to expect it.
                if (!midi) return nullptr;
                auto copy = makeMIDIConnection();
                copy->copySettings(*midi);
                return copy;
            },
            [](const stored::Json& json) -> std::shared_ptr<Connection> { return MIDIConnection::decode(json); },
            [](const Connection& connection) {
                const auto* midi = dynamic_cast<const MIDIConnection*>(&connection);
                // For another kind only the common settings are written, without method, msc or
                // the endpoints.
                return midi ? midi->encode() : encodeCommonSettings(connection);
            }};
}
const ConnectionTypeRegistration type(ConnectionKind::midi, midiConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::midi, MIDIConnectionHandler::descriptor());
} // namespace

// The three tests are independent and all must hold. With deviceId 5, a message to 5 or to 127
// passes and one to 6 does not; with deviceId 127, only messages to 127 pass.
bool MIDIConnectionMSC::passes(std::uint8_t messageDevice, std::uint8_t messageFormat,
                               MSCCommand messageCommand) const {
    const bool device = deviceId == allDevices || messageDevice == 0x7F || deviceId == messageDevice;
    const bool format = commandFormat == allCommandFormats || commandFormat == messageFormat;
    // mscCommandForByte() never yields none, so a filter set to none matches no command read from
    // a message byte.
    const bool commandMatches = command == MSCCommand::all || command == messageCommand;
    return device && format && commandMatches;
}

stored::Json MIDIConnectionMSC::encode() const {
    stored::Json json = stored::Json::object();
    json["deviceId"] = deviceId;
    json["commandFormat"] = commandFormat;
    // Stored as the raw byte, not as the enumerator's position: go is 1 although it stands third
    // in the enumeration, none is 254 and all is 255.
    json["command"] = mscCommandRaw(command);
    return json;
}

// The three keys are all required. The checks run before the result is returned, so a caller gets
// either a complete filter or an exception, never a partly read one.
MIDIConnectionMSC MIDIConnectionMSC::decode(const stored::Json& json) {
    stored::toObject(json, "msc");
    MIDIConnectionMSC msc;
    const auto device = stored::toInteger(stored::require(json, "deviceId"), "deviceId", 0, 255);
    // 0-126 a device, 127 all-call, 255 no filter; nothing between.
    if (device > 0x7F && device < allDevices) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
    msc.deviceId = static_cast<std::uint8_t>(device);
    const auto format = static_cast<std::uint8_t>(
        stored::toInteger(stored::require(json, "commandFormat"), "commandFormat", 0, 255));
    if (!isMSCCommandFormat(format)) throw StoredValueError("\"commandFormat\" is no MIDI Show Control command format");
    msc.commandFormat = format;
    const auto command = mscCommandFromRaw(
        static_cast<std::uint8_t>(stored::toInteger(stored::require(json, "command"), "command", 0, 255)));
    if (!command) throw StoredValueError("\"command\" is no MIDI Show Control command");
    msc.command = *command;
    return msc;
}

MIDIConnection::MIDIConnection() : Connection(localized("CONNECTION_MIDI_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

void MIDIConnection::setMethod(Method method) { assign(method_, method); }
// Name and identifier are kept as a pair. The identifier is looked up again on each call, so
// choosing the same name still counts as an edit when the backend now reports another identifier
// for it. An empty name gives 0. Both fields are set before the single notification, so a listener
// never sees a new name with an old identifier.
void MIDIConnection::setOutputEndpoint(const QString& endpoint) {
    const std::int32_t identifier = endpoint.isEmpty() ? 0 : RtMidiBackend::uniqueIdFor(endpoint.toStdString());
    if (endpoint == outputEndpoint_ && identifier == midiOutputIdentifier_) return;
    outputEndpoint_ = endpoint;
    midiOutputIdentifier_ = identifier;
    notifySettingsChanged();
}
void MIDIConnection::setMidiInputIdentifier(std::optional<std::int32_t> identifier) {
    assign(midiInputIdentifier_, identifier);
}
void MIDIConnection::setMSC(MIDIConnectionMSC msc) { assign(msc_, msc); }
void MIDIConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

void MIDIConnection::copySettings(const MIDIConnection& other) {
    copyCommonSettings(other);
    // Comes after the common settings, so the copy ends up disabled whatever they brought along.
    setEnabled(false);
    method_ = other.method_;
    outputEndpoint_ = other.outputEndpoint_;
    midiOutputIdentifier_ = other.midiOutputIdentifier_;
    // The input identifier stays with the original; otherwise two connections would carry the same
    // one.
    midiInputIdentifier_.reset();
    msc_ = other.msc_;
    timecodeActionsObserved_ = other.timecodeActionsObserved_;
}

stored::Json MIDIConnection::encode() const {
    stored::Json json = encodeCommonSettings(*this);
    json["method"] = static_cast<int>(method_);
    json["msc"] = msc_.encode();
    // Left out when there is none; decode() takes a missing key as no identifier.
    if (midiInputIdentifier_) json["midiInputIdentifier"] = *midiInputIdentifier_;
    json["midiOutputIdentifier"] = midiOutputIdentifier_;
    json["midiOutputName"] = outputEndpoint_.toStdString();
    json["timecodeActionsObserved"] = timecodeActionsObserved_;
    return json;
}

// The input identifier, output name and timecode flag may be missing and then keep their defaults;
// the other keys are required. An exception releases the half-filled connection, so none escapes.
std::shared_ptr<MIDIConnection> MIDIConnection::decode(const stored::Json& json) {
    stored::toObject(json, "midiConnections");
    auto connection = makeMIDIConnection();
    auto& c = *connection;
    const QUuid id =
        QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    // fromString() gives a null UUID for malformed text, so this refuses both that and a stored
    // UUID of zeros.
    if (id.isNull()) throw StoredValueError("The connection's \"id\" is not a UUID");
    c.setId(id);
    c.info().setName(QString::fromStdString(stored::toString(stored::require(json, "name"), "name")));
    c.setEnabled(stored::toBool(stored::require(json, "enabled"), "enabled"));
    c.setInterface(QString::fromStdString(stored::toString(stored::require(json, "interface"), "interface")));
    c.setHostname(QString::fromStdString(stored::toString(stored::require(json, "hostname"), "hostname")));
    // The bounds 1 and 2 are the first and last Method values; a new method needs the upper one
    // raised, or its stored connections will not load.
    c.method_ = static_cast<Method>(stored::toInteger(stored::require(json, "method"), "method", 1, 2));
    c.msc_ = MIDIConnectionMSC::decode(stored::require(json, "msc"));
    if (const auto* input = stored::find(json, "midiInputIdentifier"))
        c.midiInputIdentifier_ =
            static_cast<std::int32_t>(stored::toInteger(*input, "midiInputIdentifier", INT32_MIN, INT32_MAX));
    c.midiOutputIdentifier_ = static_cast<std::int32_t>(
        stored::toInteger(stored::require(json, "midiOutputIdentifier"), "midiOutputIdentifier", INT32_MIN, INT32_MAX));
    // Set directly, not with setOutputEndpoint(), which would replace the identifier just read
    // with a fresh lookup by name.
    if (const auto* name = stored::find(json, "midiOutputName"))
        c.outputEndpoint_ = QString::fromStdString(stored::toString(*name, "midiOutputName"));
    if (const auto* observed = stored::find(json, "timecodeActionsObserved"))
        c.timecodeActionsObserved_ = stored::toBool(*observed, "timecodeActionsObserved");
    // Derived from the enabled flag, so it must follow setEnabled() above.
    c.info().setStatus(c.enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    // Read, not edited: nothing to hand to the document.
    c.interactionDebouncer().cancel();
    return connection;
}

std::shared_ptr<MIDIConnection> makeMIDIConnection() { return makeConnection<MIDIConnection>(); }

} // namespace kestrin
