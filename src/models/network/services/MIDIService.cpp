/*
 * Keeps a handler's MIDI input registered under its tag, either as a virtual input or as a
 * connection to an output. The handler calls add, asks isMissing whether to add again, and calls
 * remove at the end; the state itself lives in the service.
 */
#include "models/network/services/MIDIService.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin::managedmidi {

std::optional<std::string> add(MIDIService* service, const QString& tag, bool virtualInput, const QString& name,
                               std::int32_t outputEndpoint, MIDIService::Receiver receiver,
                               const MIDIService::UniqueIdPersistence& identity) {
    // No output chosen yet: nothing to connect, and no error, whether or not
    // the service runs.
    if (!virtualInput && outputEndpoint == 0) return std::nullopt;
    if (!service || !service->isStarted()) return localized("COMMON_MIDI_SERVICE_NOT_STARTED").toStdString();
    if (virtualInput) return service->addManagedInput(tag, name, identity, std::move(receiver));
    if (!service->hasOutputEndpoint(outputEndpoint)) return localized("COMMON_MIDI_SERVICE_DEVICE_MISSING").toStdString();
    return service->addManagedInputConnection(tag, outputEndpoint, std::move(receiver));
}

bool has(const MIDIService* service, const QString& tag) {
    return service && (service->hasManagedInput(tag) || service->hasManagedInputConnection(tag));
}

// Without a service there is nothing to add to, so nothing counts as missing. With output 0 and no
// connection it answers true, though add then registers nothing and reports no error.
bool isMissing(const MIDIService* service, const QString& tag, bool virtualInput, std::int32_t outputEndpoint) {
    if (!service) return false;
    if (virtualInput) return !service->hasManagedInput(tag);
    if (!service->hasManagedInputConnection(tag)) return true;
    return outputEndpoint != 0 && !service->hasOutputEndpoint(outputEndpoint);
}

void remove(MIDIService* service, const QString& tag) {
    if (!service) return;
    // The tag does not tell the kind, so both are removed.
    service->removeManagedInput(tag);
    service->removeManagedInputConnection(tag);
}

} // namespace kestrin::managedmidi
