#include "models/settings/support/SupportBundle.h"

#include "foundation/BundleInfo.h"
#include "foundation/EventStore.h"
#include "foundation/Formatters.h"
#include "foundation/SupportRoot.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkInterface.h"
#include "models/settings/DocumentArchive.h"
#include "models/settings/PortableSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>

#include <unistd.h>

#include <vector>

namespace kestrin {
namespace supportbundle {

namespace fs = std::filesystem;

Sources Sources::application(PortableSettings* settings, EventStore* events) {
    Sources sources;
    sources.logsFolder = supportRootDirectory() / "Support" / "Logs";
    sources.deviceSettingsFile = DeviceSettings::settingsFileURL();
    const fs::path crashes = supportRootDirectory() / "Crash Reports";
    std::error_code ec;
    if (fs::exists(crashes, ec)) sources.crashReportsFolder = crashes;
    sources.settings = settings;
    sources.events = events;
    return sources;
}

QString fileName(const QDateTime& now) {
    return QStringLiteral("KestrinLogs-") + DateFormatter::fileNameDateTime(now) + QStringLiteral(".KestrinLog");
}

bool isCrashReport(const QString& relativePath) {
    // The folder is the application's own, so every report in it is ours.
    return relativePath.endsWith(QLatin1String("crash")) || relativePath.endsWith(QLatin1String("ips")) ||
           relativePath.endsWith(QLatin1String("diag"));
}

QString redacted(const QString& value) {
    // Salted with nothing on purpose: the same address in two bundles is
    // recognisably the same, and still not readable.
    const QByteArray digest = QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("<private %1>").arg(QString::fromLatin1(digest.left(8)));
}

QString machineDescription() {
    QStringList lines;
    // Which build support looks at: the version and the build number.
    const BundleInfo& build = BundleInfo::running();
    const QString unknown = QStringLiteral("unknown");
    lines << QStringLiteral("Application: Kestrin %1 (build %2)")
                 .arg(build.shortVersion.value_or(unknown), build.bundleVersion.value_or(unknown));
    lines << QStringLiteral("Build channel: %1, built %2")
                 .arg(build.buildChannel.value_or(unknown), build.buildDate.value_or(unknown));
    lines << QStringLiteral("System: %1 (kernel %2 %3, %4)")
                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                      QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Host: %1").arg(redacted(QSysInfo::machineHostName()));
    lines << QStringLiteral("Processors: %1").arg(QThread::idealThreadCount());
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        lines << QStringLiteral("Memory: %1 MiB").arg(qint64(pages) * pageSize / (1024 * 1024));
    }
    lines << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("Network interfaces:");
    for (const InterfaceAddressReport& report : hostInterfaceAddresses()) {
        const char* family = report.family == NetworkInterface::Family::ipv4   ? "IPv4"
                             : report.family == NetworkInterface::Family::ipv6 ? "IPv6"
                                                                               : "link";
        const QString address = QString::fromStdString(report.address.value_or(std::string()));
        // Loopback tells nothing about the computer.
        const QString shown = address.isEmpty() ? QStringLiteral("no address")
                              : report.loopback ? address
                                                : redacted(address);
        lines << QStringLiteral("  %1 %2 (%3%4): %5")
                     .arg(QString::fromStdString(report.name), QString::fromLatin1(family),
                          report.up ? QStringLiteral("up") : QStringLiteral("down"),
                          report.running ? QStringLiteral(", running") : QString(), shown);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

bool writeText(const fs::path& file, const QString& text) {
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.toUtf8());
    return out.commit();
}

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

    const fs::path events = logs / eventsCopyName;
    if (!fs::exists(fs::symlink_status(events, ec)) && sources.events) {
        QStringList lines;
        for (const AppEvent& event : sources.events->events()) lines << event.copyText();
        if (writeText(events, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'))) cleanup.push_back(events);
    }
    const fs::path machine = logs / machineCopyName;
    if (!fs::exists(fs::symlink_status(machine, ec)) && writeText(machine, machineDescription())) {
        cleanup.push_back(machine);
    }

    if (auto failure = documentarchive::writeFolder(logs, bundle)) {
        result.error = *failure;
        fs::remove(bundle, ec);
    } else {
        result.bundle = bundle;
    }
    for (const fs::path& copy : cleanup) fs::remove(copy, ec);
    return result;
}

} // namespace supportbundle
} // namespace kestrin
