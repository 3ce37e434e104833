#pragma once

#include "models/device/SerialQueue.h"

#include <QString>

#include <memory>

namespace kestrin {

// The application's MIDI service, as far as the network model drives it; the
// MIDI layer fills it in.
class MIDIService {
public:
    static constexpr const char* heartbeatQueueLabel = "app.kestrinhq.Kestrin.MIDIServiceHeartbeat";

    virtual ~MIDIService() = default;
    // Starts the MIDI manager once (a failure is logged) and the endpoint heartbeat.
    virtual void start() = 0;
    virtual bool isStarted() const = 0;
    virtual const std::shared_ptr<SerialQueue>& heartbeatQueue() const = 0;
    // Runs on the heartbeat queue; true when none was scheduled.
    virtual bool cancelHeartbeat() = 0;
    // Whether an input tagged so (see midiInputTag) is registered.
    virtual bool hasManagedInput(const QString& tag) const = 0;
};

} // namespace kestrin
