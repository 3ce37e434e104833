#pragma once

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

class PortableSettings;

// The support bundle: one zip archive of the logs folder, with copies put
// there for the export only (the show document without its private
// settings, the per-computer settings file and the application's crash
// reports). Main thread; the writing blocks until it ends.
namespace supportbundle {

inline constexpr const char* documentCopyName = "PortableSettings.kestrin";
inline constexpr const char* deviceSettingsCopyName = "DeviceSettings.dat";

struct Sources {
    std::filesystem::path logsFolder;
    std::filesystem::path deviceSettingsFile;
    // Where the crash reporter keeps its reports ("Crash Reports" under the
    // support root); none when there is none.
    std::optional<std::filesystem::path> crashReportsFolder;
    PortableSettings* settings = nullptr;

    // The application's folders: Support/Logs, the settings file and the
    // crash folder under the support root.
    static Sources application(PortableSettings* settings);
};

// "KestrinLogs-yyyy-MM-dd HH-mm-ss.KestrinLog".
QString fileName(const QDateTime& now);
// A crash report of the application in the crash folder, by its relative
// path: it begins with "Kestrin" and ends with "crash", "ips" or "diag".
bool isCrashReport(const QString& relativePath);

// Writes the bundle into the folder and removes the copies again. The path
// written, or the reason nothing was (no partial archive is left, and a file
// already at that name stays as it was).
struct Result {
    std::optional<std::filesystem::path> bundle;
    std::string error;
};
Result write(const std::filesystem::path& folder, const Sources& sources, const QDateTime& now = QDateTime::currentDateTime());

} // namespace supportbundle

} // namespace kestrin
