#pragma once

#include "foundation/LogRepeatFilter.h"
#include "models/network/NetworkLog.h"

#include <cstddef>
#include <string>
#include <string_view>

// The QLab family's log lines. Every line begins with its component's
// prefix ("[QLab Workspace] ", "[QLab Server] ", "[QLab Discovery] ");
// nothing from a peer reaches a line unescaped, and no line ever holds a
// passcode.
namespace kestrin::Log {

void qlabInfo(std::string_view message);
void qlabError(std::string_view message);

// A failure any peer can repeat at line rate (a reply that does not decode,
// undecodable bytes), through the owner's filter: in full the first time,
// then summarised at most once per interval. The peer's text is cut and
// escaped.
void qlabPeerFailure(LogRepeatFilter& filter, std::string_view prefix, std::string_view kind, std::string_view source,
                     std::string_view detail);

} // namespace kestrin::Log
