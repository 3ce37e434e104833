#pragma once

#include "models/network/connections/midi/MSCCommand.h"

#include <QString>

#include <optional>

namespace kestrin {

// One MIDI Show Control command (optionally for one cue number) bound to an
// action of the application, named by its identifier. A plain stored value.
struct MIDIActionsMSCMap {
    MSCCommand command = MSCCommand::go;
    // None: any cue. Only a command for which carriesCueNumber holds is ever
    // received with a cue number; for any other a cue here never matches.
    std::optional<QString> cueNumber;
    QString action;
    friend bool operator==(const MIDIActionsMSCMap&, const MIDIActionsMSCMap&) = default;
};

} // namespace kestrin
