/*
 * Stores a differing output list before emitting endpointsChanged, so directly connected slots
 * read the new endpoints.
 */
#include "models/network/midi/MIDIOutputEndpoints.h"

namespace kestrin {

void MIDIOutputEndpoints::setEndpoints(std::vector<RtMidiBackend::Endpoint> endpoints) {
    if (endpoints == endpoints_) return;
    endpoints_ = std::move(endpoints);
    Q_EMIT endpointsChanged();
}

} // namespace kestrin
