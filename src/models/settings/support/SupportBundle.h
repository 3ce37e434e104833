#pragma once

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

class EventStore;
class PortableSettings;

// The support bundle: one zip archive of the logs folder, with copies put
// there for the export only (the show document, the per-computer settings
// file, the application's crash reports, the event list and a description of
// this computer whose host name and addresses are replaced by a digest).
// Main thread; the writing blocks until it ends.
namespace supportbundle {

inline constexpr const char* documentCopyName = "PortableSettings.kestrin";
inline constexpr const char* deviceSettingsCopyName = "DeviceSettings.dat";
inline constexpr const char* eventsCopyName = "Events.txt";
inline constexpr const char* machineCopyName = "Machine.txt";

struct Sources {
    std::filesystem::path logsFolder;
    std::filesystem::path deviceSettingsFile;
    // Where the crash reporter keeps its reports ("Crash Reports" under the
    // support root); none when there is none.
    std::optional<std::filesystem::path> crashReportsFolder;
    PortableSettings* settings = nullptr;
    EventStore* events = nullptr;

    // The application's folders: Support/Logs, the settings file and the
    // crash folder under the support root.
    static Sources application(PortableSettings* settings, EventStore* events);
};

// "KestrinLogs-yyyy-MM-dd HH-mm-ss.KestrinLog".
QString fileName(const QDateTime& now);
// A crash report in the crash folder, by its relative path (".crash",
// ".ips", ".diag").
bool isCrashReport(const QString& relativePath);
// What support learns of this computer: system, processors, memory, the
// application's version, and the network interfaces by name with each
// address replaced by a short digest, as is the host name.
QString machineDescription();
// A digest that tells equal private values apart without showing them.
QString redacted(const QString& value);

// Writes the bundle into the folder and removes the copies again. The path
// written, or the reason nothing was (a partial archive is removed).
struct Result {
    std::optional<std::filesystem::path> bundle;
    std::string error;
};
Result write(const std::filesystem::path& folder, const Sources& sources, const QDateTime& now = QDateTime::currentDateTime());

} // namespace supportbundle

} // namespace kestrin
