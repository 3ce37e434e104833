#include "app/AppLog.h"

#include <fmt/format.h>

namespace kestrin {

void Log::permissionsMissing(bool camera, bool microphone) {
    const char* missing = !camera && !microphone ? "camera and microphone" : !camera ? "camera" : "microphone";
    systemInfo(fmt::format("Starting without {} access: the device cannot be opened", missing));
}

} // namespace kestrin
