#include "models/network/connections/midi/MIDIConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/midi/MIDIConnectionHandler.h"

namespace kestrin {

namespace {
ConnectionType midiConnectionType() {
    return {[]() -> std::shared_ptr<Connection> { return makeMIDIConnection(); },
            [](const Connection& other) -> std::shared_ptr<Connection> {
                const auto* midi = dynamic_cast<const MIDIConnection*>(&other);
                if (!midi) return nullptr;
                auto copy = makeMIDIConnection();
                copy->copySettings(*midi);
                return copy;
            }};
}
const ConnectionTypeRegistration type(ConnectionKind::midi, midiConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::midi, MIDIConnectionHandler::descriptor());
} // namespace

bool MIDIConnectionMSC::passes(std::uint8_t messageDevice, std::uint8_t messageFormat,
                               MSCCommand messageCommand) const {
    const bool device = deviceId == allDevices || messageDevice == 0x7F || deviceId == messageDevice;
    const bool format = commandFormat == allCommandFormats || commandFormat == messageFormat;
    const bool commandMatches = command == MSCCommand::all || command == messageCommand;
    return device && format && commandMatches;
}

MIDIConnection::MIDIConnection() : Connection(localized("CONNECTION_MIDI_TITLE")) {}

void MIDIConnection::setMethod(Method method) { assign(method_, method); }
void MIDIConnection::setOutputEndpoint(const QString& endpoint) { assign(outputEndpoint_, endpoint); }
void MIDIConnection::setMSC(MIDIConnectionMSC msc) { assign(msc_, msc); }
void MIDIConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

void MIDIConnection::copySettings(const MIDIConnection& other) {
    copyCommonSettings(other);
    setEnabled(false);
    method_ = other.method_;
    outputEndpoint_ = other.outputEndpoint_;
    msc_ = other.msc_;
    timecodeActionsObserved_ = other.timecodeActionsObserved_;
}

std::shared_ptr<MIDIConnection> makeMIDIConnection() { return makeConnection<MIDIConnection>(); }

} // namespace kestrin
