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

bool MIDIActionsConnectionMSC::passes(std::uint8_t messageDevice) const {
    if (deviceId == allDeviceId) return true;
    if (deviceId == allCallDeviceId) return messageDevice == allCallDeviceId;
    return messageDevice == deviceId || messageDevice == allCallDeviceId;
}

MIDIActionsConnection::MIDIActionsConnection()
    : ActionsConnection(ActionsConnectionKinds::title(ActionsConnectionKind::midi)) {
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

void MIDIActionsConnection::setMethod(Method method) { assign(method_, method); }
void MIDIActionsConnection::setOutputEndpoint(std::int32_t identifier, const QString& name) {
    const QString kept = identifier == 0 ? QString() : name;
    if (kept == outputEndpoint_ && identifier == midiOutputIdentifier_) return;
    outputEndpoint_ = kept;
    midiOutputIdentifier_ = identifier;
    notifySettingsChanged();
}
void MIDIActionsConnection::setMidiInputIdentifier(std::optional<std::int32_t> identifier) {
    assign(midiInputIdentifier_, identifier);
}
void MIDIActionsConnection::setMSC(MIDIActionsConnectionMSC msc) { assign(msc_, msc); }
void MIDIActionsConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

const ConnectionFields<MIDIActionsConnection>& MIDIActionsConnection::fields() {
    using C = MIDIActionsConnection;
    namespace codecs = fieldcodecs;
    static const ConnectionFields<C> description = [] {
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) -> std::optional<Method> {
                if (raw == 1 || raw == 2) return static_cast<Method>(raw);
                return std::nullopt;
            },
            "is no MIDI actions method");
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
        const FieldCodec<std::int32_t> identifier{
            [](const std::int32_t& v) { return stored::Json(v); },
            [](const stored::Json& value, const char* key) {
                return static_cast<std::int32_t>(stored::toInteger(value, key, INT32_MIN, INT32_MAX));
            }};
        return ConnectionFields<C>{
            {
                requiredField("method", &C::method_, method)
                    .shownAs<Method>(fieldforms::midiInputMethod(), &C::method, &C::setMethod),
                shownAsMSCDeviceId(requiredField("msc", &C::msc_, msc), &C::msc, &C::setMSC),
                unsetWhenAbsentField("midiInputIdentifier", &C::midiInputIdentifier_, identifier)
                    // The copy publishes a virtual input of its own.
                    .copiedBy([](C& copy, const C&) { copy.midiInputIdentifier_.reset(); }),
                requiredField("midiOutputIdentifier", &C::midiOutputIdentifier_, identifier),
                optionalField("midiOutputName", &C::outputEndpoint_, QString(), codecs::text()),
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
