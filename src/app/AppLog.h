#pragma once

#include "foundation/Log.h"

// The coordinator's fixed log messages.
namespace kestrin::Log {

// Start waits until camera and microphone access are granted.
void waitingForPermissions();

} // namespace kestrin::Log
