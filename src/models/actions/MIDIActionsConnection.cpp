#include "models/actions/MIDIActionsConnection.h"

#include "models/actions/MIDIActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "platform/RtMidiBackend.h"

namespace kestrin {

namespace {
// The MIDI actions family's entry in the kind registry.
const ConnectionHandlerRegistration registration(ActionsConnectionKind::midi,
                                                 MIDIActionsConnectionHandler::descriptor());
} // namespace

MIDIActionsConnection::MIDIActionsConnection() : ActionsConnection(localized("ACTIONS_CONNECTION_MIDI_DEFAULT_NAME")) {}

void MIDIActionsConnection::setMethod(Method method) { assign(method_, method); }
void MIDIActionsConnection::setOutputEndpoint(const QString& endpoint) { assign(outputEndpoint_, endpoint); }
void MIDIActionsConnection::setMSC(MIDIActionsConnectionMSC msc) { assign(msc_, msc); }
void MIDIActionsConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

stored::Json MIDIActionsConnection::encode() const {
    stored::Json json = stored::Json::object();
    json["id"] = id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    json["name"] = info().name().toStdString();
    json["enabled"] = enabled();
    json["method"] = method_ == Method::midiInputConnection ? 1 : 2;
    json["msc"] = {{"deviceId", msc_.deviceId}};
    const std::string output = outputEndpoint_.toStdString();
    json["midiOutputIdentifier"] = output.empty() ? 0 : RtMidiBackend::uniqueIdFor(output);
    json["midiOutputName"] = output;
    json["timecodeActionsObserved"] = timecodeActionsObserved_;
    return json;
}

std::shared_ptr<MIDIActionsConnection> MIDIActionsConnection::decode(const stored::Json& json) {
    stored::toObject(json, "midiActionsConnections");
    auto source = makeMIDIActionsConnection();
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("The actions source's \"id\" is not a UUID");
    source->setId(id);
    if (const auto* name = stored::find(json, "name"))
        source->info().setName(QString::fromStdString(stored::toString(*name, "name")));
    source->setEnabled(stored::toBool(stored::require(json, "enabled"), "enabled"));
    source->method_ = stored::toInteger(stored::require(json, "method"), "method", 1, 2) == 1 ? Method::midiInputConnection
                                                                                             : Method::midiInput;
    const auto& msc = stored::toObject(stored::require(json, "msc"), "msc");
    const auto device = stored::toInteger(stored::require(msc, "deviceId"), "deviceId", 0, 255);
    if (device > 127 && device < 255) throw StoredValueError("\"deviceId\" is no MIDI Show Control device id");
    source->msc_.deviceId = static_cast<std::uint8_t>(device);
    stored::toInteger(stored::require(json, "midiOutputIdentifier"), "midiOutputIdentifier", INT32_MIN, INT32_MAX);
    if (const auto* name = stored::find(json, "midiOutputName"))
        source->outputEndpoint_ = QString::fromStdString(stored::toString(*name, "midiOutputName"));
    if (const auto* observed = stored::find(json, "timecodeActionsObserved"))
        source->timecodeActionsObserved_ = stored::toBool(*observed, "timecodeActionsObserved");
    source->info().setStatus(source->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    // Read, not edited: nothing to hand to the document.
    source->interactionDebouncer().cancel();
    return source;
}

std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection() {
    return makeConnection<MIDIActionsConnection>();
}

} // namespace kestrin
