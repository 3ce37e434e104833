/*
 * Writes one notice and one error to the system log, passing the link through escaped first.
 */
#include "app/AppLog.h"

#include <fmt/format.h>

namespace kestrin {

void Log::waitingForPermissions() { systemInfo("Waiting for camera and microphone permission before starting"); }

void Log::linkNotOpened(std::string_view url) {
    systemError(fmt::format("No program could open {}", Log::escaped(url, 300)));
}

} // namespace kestrin
