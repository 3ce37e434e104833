// The device area's fixed log messages.
#include "models/device/DeviceLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

// ---- Device settings ----

void Log::deviceSettingsCreated(std::string_view reason) {
    fileInfo(fmt::format("Created new persistent device settings because {}", e(reason)));
}
void Log::deviceSettingsUnreadable(const std::optional<std::string>& movedTo, std::string_view reason) {
    if (movedTo) {
        fileError(fmt::format("Moved the unreadable device settings to {} because {}", path(*movedTo), e(reason)));
    } else {
        fileError(fmt::format("Could not move the unreadable device settings aside, so they are left in place and "
                              "not saved until the next start, because {}",
                              e(reason)));
    }
}
void Log::deviceSettingsWriteFailed(std::string_view error) {
    fileError(fmt::format("Writing the device settings persistent failed because {}", e(error)));
}

// ---- Updater and system ----

void Log::updaterStartFailed(std::string_view error) {
    updaterError(fmt::format("Failed to start the updater with error: {}", e(error)));
}
void Log::updateMethodChanged(const LocalizedStringResource& method) {
    updaterInfo(fmt::format("Switch automatic update method to: {}", english(method)));
}
void Log::updateIntervalChanged(const LocalizedStringResource& interval) {
    updaterInfo(fmt::format("Switch automatic update interval to: {}", english(interval)));
}
void Log::updateChannelChanged(const LocalizedStringResource& channel) {
    updaterInfo(fmt::format("Switch automatic update channel to: {}", english(channel)));
}
void Log::updateDismissed(std::string_view version) {
    updaterInfo(fmt::format("User opted to dismiss an update to {}", e(version)));
}
void Log::updateSkipped(std::string_view version) {
    updaterInfo(fmt::format("User opted to skip an update to {}", e(version)));
}
void Log::updateInstalled(std::string_view version) {
    updaterInfo(fmt::format("User opted to install an update to {}", e(version)));
}
void Log::updateUnknownChoice(std::string_view version) {
    updaterInfo(fmt::format("User opted for an unknown option for an update to {}", e(version)));
}
void Log::shutdownFailed(std::string_view error) {
    systemError(fmt::format("Failed to run system shutdown with error: {}", e(error)));
}

} // namespace kestrin
