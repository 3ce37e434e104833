#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <functional>

namespace kestrin {

// Where the grandMA2 connections hand every parsed MIDI Show Control message
// of the device they follow: the MIDI actions. The coordinator provides it
// to the network model; it may be empty. Called on the handlers' class
// queue; it only enqueues.
struct MA2ActionsInputs {
    std::function<void(const MIDIShowControl&)> showControl;
};

} // namespace kestrin
