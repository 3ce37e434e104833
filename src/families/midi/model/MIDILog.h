#pragma once

#include "foundation/Log.h"

#include <string_view>

// The MIDI family's fixed log messages ("[MIDI] ").
namespace kestrin::Log {

void midiError(std::string_view message);

void midiInputConnectionAddFailed(std::string_view error);
void midiInputAddFailed(std::string_view error);
void midiServiceStartFailed(std::string_view error);

} // namespace kestrin::Log
