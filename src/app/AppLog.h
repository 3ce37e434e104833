#pragma once

#include "foundation/Log.h"

// The coordinator's fixed log messages.
namespace kestrin::Log {

// Start goes on without the camera or the microphone that cannot be opened.
void permissionsMissing(bool camera, bool microphone);

} // namespace kestrin::Log
