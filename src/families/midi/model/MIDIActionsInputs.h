#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <functional>

namespace kestrin {

// Where the MIDI connections hand what the actions act on: show control that
// passed the connection's filter, and timecode while the connection is
// observed by the timecode actions. The actions side implements it and the
// coordinator provides it to the network model; either member may be empty.
// Both are called on the connection handlers' queue and only enqueue.
struct MIDIActionsInputs {
    std::function<void(const MIDIShowControl&)> showControl;
    std::function<void(const MIDITimecode&)> timecode;
};

} // namespace kestrin
