#include "models/settings/support/SupportBundle.h"

#include "foundation/Formatters.h"
#include "foundation/SupportRoot.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/DocumentArchive.h"
#include "models/settings/PortableSettings.h"

#include <vector>

namespace kestrin {
namespace supportbundle {

namespace fs = std::filesystem;

Sources Sources::application(PortableSettings* settings) {
    Sources sources;
    sources.logsFolder = supportRootDirectory() / "Support" / "Logs";
    sources.deviceSettingsFile = DeviceSettings::settingsFileURL();
    const fs::path crashes = supportRootDirectory() / "Crash Reports";
    std::error_code ec;
    if (fs::exists(crashes, ec)) sources.crashReportsFolder = crashes;
    sources.settings = settings;
    return sources;
}

QString fileName(const QDateTime& now) {
    return QStringLiteral("KestrinLogs-") + DateFormatter::fileNameDateTime(now) + QStringLiteral(".KestrinLog");
}

bool isCrashReport(const QString& relativePath) {
    return relativePath.startsWith(QLatin1String("Kestrin")) &&
           (relativePath.endsWith(QLatin1String("crash")) || relativePath.endsWith(QLatin1String("ips")) ||
            relativePath.endsWith(QLatin1String("diag")));
}

namespace {

// Copies a regular file without following a link; refuses to replace one.
bool copyRegular(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) return false;
    return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

} // namespace

Result write(const fs::path& folder, const Sources& sources, const QDateTime& now) {
    Result result;
    const fs::path bundle = folder / fileName(now).toStdString();
    const fs::path& logs = sources.logsFolder;
    std::error_code ec;
    fs::create_directories(logs, ec);
    std::vector<fs::path> cleanup;

    const fs::path document = logs / documentCopyName;
    fs::remove(document, ec);
    // Private settings (a workspace passcode) stay on this computer.
    if (sources.settings) sources.settings->exportSupportCopy(document);
    cleanup.push_back(document);

    const fs::path device = logs / deviceSettingsCopyName;
    fs::remove(device, ec);
    if (copyRegular(sources.deviceSettingsFile, device)) cleanup.push_back(device);

    if (sources.crashReportsFolder) {
        const fs::path& crashes = *sources.crashReportsFolder;
        for (auto it = fs::recursive_directory_iterator(crashes, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const QString relative = QString::fromStdString(fs::relative(it->path(), crashes, ec).generic_string());
            if (ec || !isCrashReport(relative)) continue;
            // A report in a subfolder has no place in the flat logs folder.
            if (relative.contains(QLatin1Char('/'))) continue;
            const fs::path copy = logs / it->path().filename();
            if (fs::exists(fs::symlink_status(copy, ec))) continue;
            if (copyRegular(it->path(), copy)) cleanup.push_back(copy);
        }
        ec.clear();
    }

    // A failed write leaves no partial archive and keeps a file of that name.
    if (auto failure = documentarchive::writeFolder(logs, bundle)) {
        result.error = *failure;
    } else {
        result.bundle = bundle;
    }
    for (const fs::path& copy : cleanup) fs::remove(copy, ec);
    return result;
}

} // namespace supportbundle
} // namespace kestrin
