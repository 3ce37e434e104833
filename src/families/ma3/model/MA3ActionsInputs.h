#pragma once

#include "models/network/osc/OSCPacket.h"

#include <functional>

namespace kestrin {

// Where the grandMA3 connections hand the messages under "/kestrin" the
// console sends: the OSC actions. The coordinator provides it to the
// network model; it may be empty. Called on the handlers' class queue; it
// only enqueues.
struct MA3ActionsInputs {
    std::function<void(OSCMessage)> oscActions;
};

} // namespace kestrin
