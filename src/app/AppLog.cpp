#include "app/AppLog.h"

namespace kestrin {

void Log::waitingForPermissions() { systemInfo("Waiting for camera and microphone permission before starting"); }

} // namespace kestrin
