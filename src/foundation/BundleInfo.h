#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The application's build information, as the build wrote it. Every entry
// may be absent; tests make their own.
struct BundleInfo {
    std::optional<QString> shortVersion;  // the marketing version, "2.4.1"
    std::optional<QString> bundleVersion; // the build number, "412"
    std::optional<QString> buildChannel;  // "beta.7", "release.12"
    std::optional<QString> buildDate;     // ISO 8601 internet date-time

    // This build's, read once.
    static const BundleInfo& running();
};

// A base-10 integer: an optional leading "+" or "-", then digits only, and
// no overflow of 64 bits. None for anything else, the empty text included.
std::optional<std::int64_t> parseBuildInteger(const QString& text);

// The version part of the application's credit line, from the marketing
// version and the raw channel text (split at the first "." only): release
// shows no suffix, beta " Beta n", another channel its name and number, and
// no channel " Development".
class AppVersionRecord {
public:
    AppVersionRecord(QString marketingVersion, std::optional<QString> buildChannel);
    // Built once per process from the running build.
    static const AppVersionRecord& shared();

    QString appVersionDisplayText() const;

private:
    QString marketingVersion_;
    std::optional<QString> buildChannel_;
};

} // namespace kestrin
