#pragma once

#include "models/network/connections/midi/MSCCommand.h"

#include <QString>

#include <optional>

namespace kestrin {

// One MIDI Show Control command (optionally for one cue number) bound to an
// action of the application, named by its identifier.
struct MIDIActionsMSCMap {
    MSCCommand command = MSCCommand::go;
    // None: any cue, or a command without one.
    std::optional<QString> cueNumber;
    QString action;
    friend bool operator==(const MIDIActionsMSCMap&, const MIDIActionsMSCMap&) = default;
};

} // namespace kestrin
