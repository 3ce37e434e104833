#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <functional>

namespace kestrin {

// Where the ETC Response connections hand what the actions act on: show
// control that passed the connection's filter, and timecode (SMPTE as its
// position) while the connection is observed by the timecode actions. The
// coordinator provides it to the network model; either member may be
// empty. Both are called on the handlers' class queue and only enqueue.
struct ETCResponseActionsInputs {
    std::function<void(const MIDIShowControl&)> showControl;
    std::function<void(const MIDITimecode&)> timecode;
};

} // namespace kestrin
