/*
 * Holds the stored side of a MIDI connection: the show control filter, the field list that
 * describes the settings, and the registrations that tie both the connection and its live handler
 * to the midi kind. Stored JSON comes in through fields(), whose msc entry goes through
 * MIDIConnectionMSC::decode and is refused when a value fits no filter. Copying settings runs over
 * the same field list. The live handler takes its own copy of the filter and calls passes on it
 * for incoming messages.
 */
#include "families/midi/model/MIDIConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/midi/model/MIDIConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<MIDIConnection, MIDIInputSettings<Connection>>;

namespace {
// Both registrations are namespace-scope constants, so they run during static initialization,
// without a call from elsewhere.
const ConnectionTypeRegistration type(ConnectionKind::midi, MIDIConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::midi, MIDIConnectionHandler::descriptor());
} // namespace

bool MIDIConnectionMSC::passes(std::uint8_t messageDevice, std::uint8_t messageFormat,
                               MSCCommand messageCommand) const {
    const bool device = MSCDeviceID{deviceId}.passes(messageDevice);
    // The all value is tested on the filter's side only. With commandFormat 255 every message
    // format passes; with commandFormat 1 a message of format 2 fails, whatever its device and
    // command.
    const bool format = commandFormat == allCommandFormats || commandFormat == messageFormat;
    const bool commandMatches = command == MSCCommand::all || command == messageCommand;
    return device && format && commandMatches;
}

stored::Json MIDIConnectionMSC::encode() const {
    stored::Json json = stored::Json::object();
    json["deviceId"] = deviceId;
    json["commandFormat"] = commandFormat;
    json["command"] = mscCommandRaw(command);
    return json;
}

MIDIConnectionMSC MIDIConnectionMSC::decode(const stored::Json& json) {
    stored::toObject(json, "msc");
    MIDIConnectionMSC msc;
    // The range check comes before the narrowing to a byte below. Without it a stored 256 would
    // wrap to 0 and turn into a filter for device 0.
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

MIDIConnection::MIDIConnection() : DescribedConnection(localized("CONNECTION_MIDI_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

void MIDIConnection::setMSC(MIDIConnectionMSC msc) { assign(msc_, msc); }
void MIDIConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

const ConnectionFields<MIDIConnection>& MIDIConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = MIDIConnection;
    // Built on the first call and shared by all connections afterwards; initialization of a local
    // static is thread-safe.
    static const ConnectionFields<C> description = [] {
        const FieldCodec<MIDIConnectionMSC> msc{[](const MIDIConnectionMSC& m) { return m.encode(); },
                                                [](const stored::Json& value, const char*) {
                                                    return MIDIConnectionMSC::decode(value);
                                                }};
        // The shared MIDI input fields arrive as one bundle and are moved out one by one, so that
        // msc can stand between the method and the two identifiers.
        auto input = midiInputFields<C>(&C::input_, {"CONNECTION_MIDI_METHOD_LABEL", "CONNECTION_MIDI_METHOD_CONNECTION_LABEL",
                                                     "CONNECTION_MIDI_METHOD_DESTINATION_LABEL"});
        return ConnectionFields<C>{
            std::move(input.method),
            shownAsMSCDeviceId(requiredField("msc", &C::msc_, msc), &C::msc, &C::setMSC),
            std::move(input.midiInputIdentifier),
            std::move(input.midiOutputIdentifier),
            optionalField("timecodeActionsObserved", &C::timecodeActionsObserved_, false, codecs::boolean()),
        };
    }();
    return description;
}

// Works from the field list, so a setting added to fields() is covered here without a second list
// to maintain.
void MIDIConnection::copySettings(const MIDIConnection& other) { fields().copy(*this, other); }

std::shared_ptr<MIDIConnection> makeMIDIConnection() { return MIDIConnection::make(); }

} // namespace kestrin
