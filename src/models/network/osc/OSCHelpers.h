#pragma once

#include "models/network/osc/OSCArgument.h"
#include "models/network/osc/OSCPacket.h"

#include <oscpack/osc/OscReceivedElements.h>

#include <vector>

namespace kestrin {

// Every message of the packets in order, each bundle replaced by its elements,
// depth first. Time tags are ignored. Malformed packets or elements and
// bundles nested deeper than maximumOSCBundleDepth are dropped. The messages
// point into the packets' buffers, which must outlive them.
std::vector<osc::ReceivedMessage> flattenOSCMessages(const std::vector<osc::ReceivedPacket>& packets);

// One argument of a message from flattenOSCMessages (which checks it against
// the buffer) as a value that outlives the buffer.
OSCArgument oscArgument(const osc::ReceivedMessageArgument& argument);
// Every argument of such a message, in order.
std::vector<OSCArgument> oscArguments(const osc::ReceivedMessage& message);

// True when both lists have the same length and equal arguments at every
// index (same type tag and wire form: an integer 1 and a float 1.0 differ).
bool oscArgumentsEqual(const std::vector<OSCArgument>& lhs, const std::vector<OSCArgument>& rhs);

} // namespace kestrin
