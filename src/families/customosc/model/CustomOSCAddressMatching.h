#pragma once

#include "models/network/connections/OSCVariableValues.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCPacket.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a custom OSC message reaches its address variables: by plain text, no
// wildcards. A variable takes every message at its address or below it, and
// keeps the components past its own. Pure.
namespace kestrin::CustomOSCAddressMatching {

// The address is the variable's, or starts with it and then "/" (a variable
// address that already ends in "/" is the prefix itself). An empty or "/"
// variable takes every message.
bool matches(std::string_view variableAddress, std::string_view messageAddress);

// The components of a message address: the text past the leading "/", cut at
// every "/", empty components kept ("/a/" gives "a" and "").
std::vector<std::string> addressParts(std::string_view address);

// What the variable keeps of the message, or none when it does not match.
std::optional<OSCVariableValues> match(const OSCAddressVariable& variable, const OSCMessage& message);

} // namespace kestrin::CustomOSCAddressMatching
