// The settings area's fixed log messages: the show document and the launch
// record.
#include "models/settings/SettingsLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionKind.h"

#include <QCoreApplication>

#include <fmt/format.h>

#include <filesystem>

namespace kestrin {
using namespace logtext;

// ---- The show document ----

void Log::portableSettingsCreated(std::string_view reason) {
    fileInfo(fmt::format("Created new persistent portable settings because {}", e(reason)));
}
void Log::portableSettingsVersionWriteFailed(std::string_view error) {
    fileError(fmt::format("Writing the portable settings version persistent failed because {}", e(error)));
}
void Log::portableSettingsWriteFailed(std::string_view error) {
    // Shared by several failures: encoding the document, sealing it or backing up the plain file,
    // and the atomic write. Only the reason tells them apart in the log.
    fileError(fmt::format("Writing the portable settings persistent failed because {}", e(error)));
}
void Log::settingsFileOpenFailed(std::optional<std::string_view> fileName, std::string_view error) {
    // Without a name the words close up: "[Open] failed opening because ..." in place of "[Open]
    // failed opening <name> because ...".
    if (fileName) {
        fileError(fmt::format("[Open] failed opening {} because {}", path(*fileName), e(error)));
    } else {
        fileError(fmt::format("[Open] failed opening because {}", e(error)));
    }
}
void Log::settingsFileNewFailed(std::string_view error) { fileError(fmt::format("[New] failed because {}", e(error))); }
void Log::navigationStateSaveFailed(std::string_view error) {
    fileError(fmt::format("Saving navigation state failed because {}", e(error)));
}
void Log::navigationStateRestoreFailed(std::string_view error) {
    fileError(fmt::format("Restoring navigation state failed because {}", e(error)));
}

// ---- Launch record ----

void Log::settingsLoaded(std::string_view showName, const std::vector<ConnectionKind>& connectionKinds) {
    // Built once, so that both logs below carry the same launch text.
    const std::string launch = launchMessage();
    deviceSystemLaunchInfo(launch);
    systemLaunchInfo(launch);
    systemLaunchInfo(deviceSystemDescription());
    std::string launchPath;
    // Qt knows the program's path only while an application object exists, and this may be called
    // without one.
    if (QCoreApplication::instance()) {
        launchPath = QCoreApplication::applicationFilePath().toStdString();
    } else {
        // On Linux this link points to the running program. If it cannot be read, the path stays
        // empty and the line is logged all the same.
        std::error_code ec;
        launchPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    systemInfo(fmt::format("Launch Path: {}", path(launchPath)));
    systemInfo(fmt::format("Loaded settings named: {}", e(showName)));
    // Goes through the known kinds, not the loaded connections, so a kind without connections is
    // logged with a count of 0.
    for (const ConnectionKind kind : allConnectionKinds()) {
        std::int64_t count = 0;
        // With two connections of one kind and one of another, the first kind's line says 2 and
        // the other's says 1.
        for (const ConnectionKind k : connectionKinds) count += k == kind ? 1 : 0;
        systemInfo(fmt::format("Loaded {} {} connections", count, e(title(kind).resolved().toStdString())));
    }
}

} // namespace kestrin
