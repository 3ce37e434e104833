#pragma once

#include "foundation/Log.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {
struct LocalizedStringResource;
}

// The device area's fixed log messages: this computer's settings, the updater
// and shutting the system down.
namespace kestrin::Log {

// ---- Device settings ("[File] ") ----
void deviceSettingsCreated(std::string_view reason);
// Where the unreadable file was moved, or none when it could not be moved.
void deviceSettingsUnreadable(const std::optional<std::string>& movedTo, std::string_view reason);
void deviceSettingsWriteFailed(std::string_view error);

// ---- Updater and system ----
void updaterStartFailed(std::string_view error);
void updateMethodChanged(const LocalizedStringResource& method);
void updateIntervalChanged(const LocalizedStringResource& interval);
void updateChannelChanged(const LocalizedStringResource& channel);
void updateDismissed(std::string_view version);
void updateSkipped(std::string_view version);
void updateInstalled(std::string_view version);
void updateUnknownChoice(std::string_view version);
void shutdownFailed(std::string_view error);

} // namespace kestrin::Log
