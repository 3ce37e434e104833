#include "models/actions/MIDIActionsConnection.h"

#include "models/actions/MIDIActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"
#include "platform/RtMidiBackend.h"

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
    copy->copyCommonSettings(*this);
    copy->method_ = method_;
    copy->outputEndpoint_ = outputEndpoint_;
    copy->midiOutputIdentifier_ = midiOutputIdentifier_;
    // The copy publishes a virtual input of its own.
    copy->midiInputIdentifier_.reset();
    copy->msc_ = msc_;
    copy->timecodeActionsObserved_ = timecodeActionsObserved_;
    copy->setEnabled(false);
    copy->info().setStatus(ConnectionStatus::disabled());
    copy->interactionDebouncer().cancel();
    return copy;
}

void MIDIActionsConnection::setMethod(Method method) { assign(method_, method); }
void MIDIActionsConnection::setOutputEndpoint(const QString& endpoint) {
    const std::int32_t identifier = endpoint.isEmpty() ? 0 : RtMidiBackend::uniqueIdFor(endpoint.toStdString());
    if (endpoint == outputEndpoint_ && identifier == midiOutputIdentifier_) return;
    outputEndpoint_ = endpoint;
    midiOutputIdentifier_ = identifier;
    notifySettingsChanged();
}
void MIDIActionsConnection::setMidiInputIdentifier(std::optional<std::int32_t> identifier) {
    assign(midiInputIdentifier_, identifier);
}
void MIDIActionsConnection::setMSC(MIDIActionsConnectionMSC msc) { assign(msc_, msc); }
void MIDIActionsConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

stored::Json MIDIActionsConnection::encode() const {
    stored::Json json = stored::Json::object();
    json["id"] = id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    json["name"] = info().name().toStdString();
    json["enabled"] = enabled();
    json["method"] = static_cast<int>(method_);
    json["msc"] = {{"deviceId", msc_.deviceId}};
    if (midiInputIdentifier_) json["midiInputIdentifier"] = *midiInputIdentifier_;
    json["midiOutputIdentifier"] = midiOutputIdentifier_;
    json["midiOutputName"] = outputEndpoint_.toStdString();
    json["timecodeActionsObserved"] = timecodeActionsObserved_;
    return json;
}

std::shared_ptr<MIDIActionsConnection> MIDIActionsConnection::decode(const stored::Json& json) {
    stored::toObject(json, "midiActionsConnections");
    auto source = makeMIDIActionsConnection();
    auto& s = *source;
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("The actions source's \"id\" is not a UUID");
    s.setId(id);
    if (const auto* name = stored::find(json, "name"))
        s.info().setName(QString::fromStdString(stored::toString(*name, "name")));
    s.setEnabled(stored::toBool(stored::require(json, "enabled"), "enabled"));
    s.method_ = static_cast<Method>(stored::toInteger(stored::require(json, "method"), "method", 1, 2));
    const auto& msc = stored::toObject(stored::require(json, "msc"), "msc");
    const auto device = stored::toInteger(stored::require(msc, "deviceId"), "deviceId", 0, 255);
    if (device > 127 && device < 255) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
    s.msc_.deviceId = static_cast<std::uint8_t>(device);
    if (const auto* input = stored::find(json, "midiInputIdentifier"))
        s.midiInputIdentifier_ =
            static_cast<std::int32_t>(stored::toInteger(*input, "midiInputIdentifier", INT32_MIN, INT32_MAX));
    s.midiOutputIdentifier_ = static_cast<std::int32_t>(
        stored::toInteger(stored::require(json, "midiOutputIdentifier"), "midiOutputIdentifier", INT32_MIN, INT32_MAX));
    if (const auto* name = stored::find(json, "midiOutputName"))
        s.outputEndpoint_ = QString::fromStdString(stored::toString(*name, "midiOutputName"));
    if (const auto* observed = stored::find(json, "timecodeActionsObserved"))
        s.timecodeActionsObserved_ = stored::toBool(*observed, "timecodeActionsObserved");
    s.info().setStatus(s.enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    // Read, not edited: nothing to hand to the document.
    s.interactionDebouncer().cancel();
    return source;
}

std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection() {
    return makeConnection<MIDIActionsConnection>();
}

} // namespace kestrin
