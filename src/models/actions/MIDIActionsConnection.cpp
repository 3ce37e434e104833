#include "models/actions/MIDIActionsConnection.h"

#include "models/actions/MIDIActionsConnectionHandler.h"
#include "models/device/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"

namespace kestrin {

namespace {
// The MIDI actions family's entry in the kind registry.
const ConnectionHandlerRegistration registration(ActionsConnectionKind::midi,
                                                 MIDIActionsConnectionHandler::descriptor());
} // namespace

MIDIActionsConnection::MIDIActionsConnection() : info_(localized("ACTIONS_CONNECTION_MIDI_DEFAULT_NAME")) {}

template <class T>
void MIDIActionsConnection::assign(T& member, const T& value) {
    if (member == value) return;
    member = value;
    notifySettingsChanged();
}

void MIDIActionsConnection::setEnabled(bool enabled) { assign(enabled_, enabled); }
void MIDIActionsConnection::setMethod(Method method) { assign(method_, method); }
void MIDIActionsConnection::setOutputEndpoint(const QString& endpoint) { assign(outputEndpoint_, endpoint); }
void MIDIActionsConnection::setMSC(MIDIActionsConnectionMSC msc) { assign(msc_, msc); }
void MIDIActionsConnection::setTimecodeActionsObserved(bool observed) { assign(timecodeActionsObserved_, observed); }

std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection() {
    return makeActionsConnection<MIDIActionsConnection>();
}

} // namespace kestrin
