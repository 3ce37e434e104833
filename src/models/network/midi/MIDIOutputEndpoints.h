#pragma once

#include "platform/RtMidiBackend.h"

#include <QObject>

#include <vector>

namespace kestrin {

// The MIDI outputs on the computer as the MIDI service's heartbeat last saw
// them, for the screens that offer them: the coordinator hands it every new
// list, and a screen follows endpointsChanged. Main thread.
class MIDIOutputEndpoints : public QObject {
    Q_OBJECT
public:
    const std::vector<RtMidiBackend::Endpoint>& endpoints() const { return endpoints_; }
    // An equal list is stored silently.
    void setEndpoints(std::vector<RtMidiBackend::Endpoint> endpoints);

Q_SIGNALS:
    void endpointsChanged();

private:
    std::vector<RtMidiBackend::Endpoint> endpoints_;
};

} // namespace kestrin
