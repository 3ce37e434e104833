#include "models/actions/MIDIActionsConnection.h"

#include "models/actions/MIDIActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"

namespace kestrin {

namespace {
// The MIDI actions family's entry in the kind registry.
const ConnectionHandlerRegistration registration(ActionsConnectionKind::midi,
                                                 MIDIActionsConnectionHandler::descriptor());
} // namespace

MIDIActionsConnection::MIDIActionsConnection()
    : MIDIInputSettings(ActionsConnectionKinds::title(ActionsConnectionKind::midi)) {
    // Before a shared owner holds it: defaults, not edits. A new source
    // publishes nothing until the operator enables it.
    setEnabled(false);
}

std::shared_ptr<ActionsConnection> MIDIActionsConnection::duplicate() const {
    auto copy = makeMIDIActionsConnection();
    fields().copy(*copy, *this);
    copy->info().setStatus(ConnectionStatus::disabled());
    copy->interactionDebouncer().cancel();
    return copy;
}

void MIDIActionsConnection::setMSC(MIDIActionsConnectionMSC msc) { assign(msc_, msc); }
void MIDIActionsConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

const ConnectionFields<MIDIActionsConnection>& MIDIActionsConnection::fields() {
    using C = MIDIActionsConnection;
    namespace codecs = fieldcodecs;
    static const ConnectionFields<C> description = [] {
        const FieldCodec<MIDIActionsConnectionMSC> msc{
            [](const MIDIActionsConnectionMSC& m) { return stored::Json{{"deviceId", m.deviceId}}; },
            [](const stored::Json& value, const char* key) {
                const auto& object = stored::toObject(value, key);
                const auto device = stored::toInteger(stored::require(object, "deviceId"), "deviceId", 0, 255);
                if (device > 127 && device < 255) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
                MIDIActionsConnectionMSC m;
                m.deviceId = static_cast<std::uint8_t>(device);
                return m;
            }};
        auto input = midiInputFields<C>(&C::input_, {"ACTIONS_SOURCE_MIDI_METHOD_LABEL",
                                                     "ACTIONS_SOURCE_MIDI_METHOD_CONNECTION_LABEL",
                                                     "ACTIONS_SOURCE_MIDI_METHOD_DESTINATION_LABEL"});
        return ConnectionFields<C>{
            {
                std::move(input.method),
                shownAsMSCDeviceId(requiredField("msc", &C::msc_, msc), &C::msc, &C::setMSC),
                std::move(input.midiInputIdentifier),
                std::move(input.midiOutputIdentifier),
                optionalField("timecodeActionsObserved", &C::timecodeActionsObserved_, false, codecs::boolean()),
            },
            // A MIDI source dials nothing: no interface or host is stored.
            CommonMembers{.nameRequired = false, .transport = false}};
    }();
    return description;
}

stored::Json MIDIActionsConnection::encode() const { return fields().encode(*this); }

std::shared_ptr<MIDIActionsConnection> MIDIActionsConnection::decode(const stored::Json& json) {
    auto source = makeMIDIActionsConnection();
    fields().decode(*source, json, "midiActionsConnections");
    // Read, not edited: nothing to hand to the document.
    source->interactionDebouncer().cancel();
    return source;
}

std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection() {
    return makeConnection<MIDIActionsConnection>();
}

} // namespace kestrin
