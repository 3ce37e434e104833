#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {
struct NetworkInterface;
} // namespace kestrin

// The network area's fixed log messages: interfaces, OSC, the texts the MIDI
// inputs share, and the categories that shared code and a family both write
// to. A family keeps its own lines at home (families/<family>/model/<Family>Log.h).
namespace kestrin::Log {

void oscError(std::string_view message);
void sACNInfo(std::string_view message);
void sACNError(std::string_view message);

// ---- Network interfaces and OSC ----
void interfacesDiscovered(const std::vector<NetworkInterface>& interfaces);
void oscSendFailed(std::string_view addressPattern);
void oscParseFailed(std::string_view error);
// "N more failures to parse OSC messages (<kind>) from <source>": the repeats
// the flood control held back since the last line.
void oscParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source);

// ---- Texts shared by the MIDI inputs (grandMA2, MIDI, MIDI actions) ----
// Each caller passes its own category's error function.
using CategoryFunction = void (*)(std::string_view);
void inputConnectionAddFailed(std::string_view error, CategoryFunction category);
void inputAddFailed(std::string_view error, CategoryFunction category);

// ---- sACN ("[sACN] ") ----
void sacnStatusTransmissionStopped(std::string_view error);
void sacnInterfaceChangeFailed(std::string_view error);

} // namespace kestrin::Log
