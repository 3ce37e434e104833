#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class QUrl;

namespace kestrin {

class LogDestination;

// The logging facade: one pair of functions per category, and the fixed
// messages built on top of them. Each call composes its line on the calling
// thread and queues it; callers never wait for the disk.
//
// This header holds the core: the loggers, escaping, the application-wide
// categories and the launch lines. Every area reopens the namespace in a log
// header of its own beside its code (models/<area>/<Area>Log.h, a family's in
// its folder) for its categories and fixed messages, so that a new family adds
// its lines there and the whole tree is not rebuilt for it.
namespace Log {

// The application log ("KestrinLog1.log") and the device log
// ("KestrinDeviceLog1.log") in "Support/Logs"; made on first use.
LogDestination& logger();
LogDestination& deviceLogger();
// Waits until every line logged so far is in its file (quit, tests).
bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));
// At quit: both logs write the counts of lines their rate limits left out
// that are still waiting for their second.
void writeLeftOutSummaries();
// Lines dropped because the writer fell behind.
std::uint64_t droppedLineCount();

void networkInfo(std::string_view message);
// Below what the log files keep.
void networkDebug(std::string_view message);
void networkError(std::string_view message);
void recordingInfo(std::string_view message);
void recordingError(std::string_view message);
void systemInfo(std::string_view message);
void systemError(std::string_view message);
void updaterInfo(std::string_view message);
void updaterError(std::string_view message);
void fileInfo(std::string_view message);
void fileError(std::string_view message);
void settingsInfo(std::string_view message);
void settingsError(std::string_view message);
void compositionInfo(std::string_view message);
// Device logger.
void deviceInfo(std::string_view message);
void deviceSystemInfo(std::string_view message);
// Lines of the launch record ("[System] "): never rate limited, and every
// file 1 a rotation starts while running begins with them again.
void systemLaunchInfo(std::string_view message);
void deviceSystemLaunchInfo(std::string_view message);

// Text from outside (peers, files, devices) before it goes into a message:
// CR, LF, other control characters, DEL and bytes that are not UTF-8 are
// escaped ("\n", "\x1b"), a backslash is doubled ("\\"), C1 controls, the
// bidirectional marks and overrides and the invisible format characters
// (zero-width, byte order mark, tags) are shown as code points ("\u009b",
// "\u202e", "\U000e0041"), and the result is cut to at most maxBytes at a
// character boundary, ending in "…" when cut. No peer can forge a line.
std::string escaped(std::string_view text, std::size_t maxBytes = 512);

// ---- Stored settings of any kind ----
// Values in their textual form, made by the caller.
void settingChanged(std::string_view setting, std::string_view oldValue, std::string_view newValue);
void directoryCreateFailed(const QUrl& url);
void directoryCreateFailed(const std::filesystem::path& folder);

// ---- Launch ----
// "Launched Kestrin …" from the build information.
std::string launchMessage();
std::string launchMessage(std::string_view version, std::string_view buildText, std::string_view channel,
                          std::int64_t betaNumber, std::string_view buildDate);
// "Device OS: …, CPU Count: …, Memory: …, System Uptime: …" of this computer.
std::string deviceSystemDescription();
std::string deviceSystemDescription(std::string_view osVersion, std::int64_t cpuCount, std::uint64_t physicalMemory,
                                    double uptimeSeconds);
// Decimal gigabytes, "17.18 GB"; a value beyond int64 gives a fixed text.
std::string physicalMemoryText(std::uint64_t bytes);

} // namespace Log

} // namespace kestrin
