#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin {

// The QLab version a workspace reports, with the build text when it has one.
struct QLabVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::optional<QString> build;

    // Never fails: missing or unreadable numbers are 0.
    static QLabVersion parsing(const QString& text);
    // "5.3.1", or "5.3.1 6107" with a build.
    std::string description() const;
    // At least 5.3: older workspaces are neither listed nor connected.
    bool isSupported() const noexcept { return major > 5 || (major == 5 && minor >= 3); }
    // At least 5.4.
    bool isRecommended() const noexcept { return major > 5 || (major == 5 && minor >= 4); }

    friend bool operator==(const QLabVersion& a, const QLabVersion& b) {
        return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.build == b.build;
    }
    // By the three numbers; with them equal, a build sorts before none, and
    // two builds are not ordered.
    friend bool operator<(const QLabVersion& a, const QLabVersion& b);
};

} // namespace kestrin
