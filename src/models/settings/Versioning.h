#pragma once

#include "foundation/StoredJson.h"

#include <QUuid>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// The settings document's version record: which settings format a document
// uses and which version of the application wrote it. Stored as the
// "PortableSettingsVersion.json" file beside the sealed settings file. A plain
// value, safe on any thread; the application facts are computed once.
class Versioning {
public:
    // A decoding error (a StoredValueError, so the file boundary that catches
    // those catches it) with a case of its own.
    class VersioningError : public StoredValueError {
    public:
        enum class Case {
            // A version text holds no number, or the application's own version
            // cannot be read when a compatibility check needs it.
            invalidVersion,
            // A document the running application must not read (raised by the
            // document's loader and importer when isCompatible() is false).
            incompatibleVersion,
        };

        explicit VersioningError(Case c);
        Case errorCase() const { return case_; }
        friend bool operator==(const VersioningError& a, const VersioningError& b) { return a.case_ == b.case_; }

    private:
        Case case_;
    };

    // The version of the application that wrote a document. Not the device
    // settings' Version: this one reads any text that holds a number.
    struct Version {
        std::int64_t major = 0;
        std::int64_t minor = 0;
        std::int64_t patch = 0;

        // Up to three numbers from the text, as DottedVersion reads them;
        // invalidVersion when none is left.
        static Version parsing(std::string_view text);
        // "major.minor.patch".
        std::string description() const;

        // Lexicographic: major, then minor, then patch.
        friend auto operator<=>(const Version&, const Version&) = default;
    };

    static constexpr const char* fileName = "PortableSettingsVersion.json";

    Versioning(QUuid format, Version version) : format_(format), version_(version) {}

    const QUuid& format() const { return format_; }
    const Version& version() const { return version_; }
    void setVersion(Version version) { version_ = version; }

    // {"format": upper-case hyphenated UUID, "version": "major.minor.patch"}.
    stored::Json encode() const;
    // StoredValueError for a missing or malformed key; VersioningError
    // (invalidVersion) for a version text with no number.
    static Versioning decode(const stored::Json& json);

    // Writes the record atomically; the reason on failure, none on success.
    std::optional<std::string> write(const std::filesystem::path& file) const;
    // Reads and decodes a version file; throws what readJson and decode throw.
    static Versioning read(const std::filesystem::path& file);

    // Whether the running application may read a document with this record:
    // always when the format is the current one, otherwise only when the
    // document's version is not newer. invalidVersion when the application's
    // own version is unknown.
    bool isCompatible() const;
    // The same against a given current record (none: the version is unknown).
    bool isCompatible(const std::optional<Versioning>& current) const;

    // The settings format of this application: 89771d84-7e18-459e-bce7-496c0895022c.
    static const QUuid& formatId();
    // The build's short version and build texts; none when the build has none.
    static const std::optional<std::string>& appVersionText();
    static const std::optional<std::string>& appBuildText();
    // appBuildText as a signed 64-bit decimal number; none when it is not one.
    static std::optional<std::int64_t> appBuildNumber();
    // formatId with the parsed appVersionText; none when that does not parse.
    static const std::optional<Versioning>& current();

    // What the facts above compute, from given texts.
    static std::optional<std::int64_t> buildNumber(std::optional<std::string_view> buildText);
    static std::optional<Versioning> currentFor(std::optional<std::string_view> versionText);

    // Equal when the formats are; versions are not compared.
    friend bool operator==(const Versioning& a, const Versioning& b) { return a.format_ == b.format_; }
    // Less only when the formats differ and the version is lower.
    friend bool operator<(const Versioning& a, const Versioning& b) {
        return a.format_ != b.format_ && a.version_ < b.version_;
    }
    friend bool operator>(const Versioning& a, const Versioning& b) { return b < a; }
    friend bool operator<=(const Versioning& a, const Versioning& b) { return !(b < a); }
    friend bool operator>=(const Versioning& a, const Versioning& b) { return !(a < b); }

private:
    QUuid format_;
    Version version_;
};

std::string_view description(Versioning::VersioningError::Case c);

} // namespace kestrin

template <>
struct std::hash<kestrin::Versioning::Version> {
    std::size_t operator()(const kestrin::Versioning::Version& v) const noexcept {
        std::size_t seed = 0;
        for (const std::int64_t part : {v.major, v.minor, v.patch}) {
            seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        }
        return seed;
    }
};
