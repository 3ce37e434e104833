#include "models/actions/MIDIActionsConnection.h"

#include "models/actions/MIDIActionsConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionHandlerFactory.h"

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

std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection() {
    return makeConnection<MIDIActionsConnection>();
}

} // namespace kestrin
