#pragma once

#include "foundation/Log.h"

// The coordinator's fixed log messages.
namespace kestrin::Log {

// Start waits until camera and microphone access are granted.
void waitingForPermissions();
// The desktop found no program to open a link of ours (help page, mail).
void linkNotOpened(std::string_view url);

} // namespace kestrin::Log
