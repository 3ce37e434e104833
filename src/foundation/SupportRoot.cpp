#include "foundation/SupportRoot.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace kestrin {

namespace detail {
SupportRoot computeSupportRoot(const char* environmentValue, const std::filesystem::path& userDataFolder) {
    if (environmentValue && *environmentValue) {
        return {std::filesystem::path(environmentValue), true};
    }
    return {userDataFolder / "app.kestrinhq.Kestrin", false};
}
} // namespace detail

namespace {
const detail::SupportRoot& root() {
    static const detail::SupportRoot value = [] {
        // The generic location does not depend on the application's name being set yet.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const std::filesystem::path dataFolder =
            data.isEmpty() ? std::filesystem::path(QDir::homePath().toStdString()) / ".local/share"
                           : std::filesystem::path(data.toStdString());
        return detail::computeSupportRoot(std::getenv("KESTRIN_SUPPORT_DIRECTORY"), dataFolder);
    }();
    return value;
}
} // namespace

const std::filesystem::path& supportRootDirectory() { return root().directory; }
bool isSupportRootOverridden() { return root().overridden; }

} // namespace kestrin
