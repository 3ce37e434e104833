#include "models/settings/Versioning.h"

#include "BuildInfo.h"
#include "foundation/DottedVersion.h"
#include "foundation/StoredFile.h"

#include <fmt/format.h>

namespace kestrin {

namespace {

QUuid readUUID(const stored::Json& value, const char* key) {
    const std::string text = stored::toString(value, key);
    const QUuid uuid = QUuid::fromString(QString::fromStdString(text));
    // fromString also takes braces; the stored form is the bare 36 characters.
    if (text.size() != 36 || uuid.isNull()) {
        throw StoredValueError(fmt::format("The value of \"{}\" is not a UUID.", key));
    }
    return uuid;
}

// A read version file is a few dozen bytes.
constexpr storedfile::Limits versionFileLimits{64 * 1024, 8};

} // namespace

Versioning::VersioningError::VersioningError(Case c) : StoredValueError(std::string(kestrin::description(c))), case_(c) {}

std::string_view description(Versioning::VersioningError::Case c) {
    switch (c) {
    case Versioning::VersioningError::Case::invalidVersion:
        return "The version text holds no version number.";
    case Versioning::VersioningError::Case::incompatibleVersion:
        return "The settings were written by a newer version of Kestrin in a format this version cannot read.";
    }
    return "";
}

Versioning::Version Versioning::Version::parsing(std::string_view text) {
    const auto read = DottedVersion::reading(text);
    if (!read) {
        throw VersioningError(VersioningError::Case::invalidVersion);
    }
    return {read->major, read->minor, read->patch};
}

std::string Versioning::Version::description() const { return fmt::format("{}.{}.{}", major, minor, patch); }

stored::Json Versioning::encode() const {
    stored::Json json = stored::Json::object();
    json["format"] = format_.toString(QUuid::WithoutBraces).toUpper().toStdString();
    json["version"] = version_.description();
    return json;
}

Versioning Versioning::decode(const stored::Json& json) {
    stored::toObject(json, "version record");
    const QUuid format = readUUID(stored::require(json, "format"), "format");
    const Version version = Version::parsing(stored::toString(stored::require(json, "version"), "version"));
    return Versioning(format, version);
}

std::optional<std::string> Versioning::write(const std::filesystem::path& file) const {
    return storedfile::writeAtomically(file, encode().dump());
}

Versioning Versioning::read(const std::filesystem::path& file) {
    return decode(storedfile::readJson(file, versionFileLimits));
}

bool Versioning::isCompatible() const { return isCompatible(current()); }

bool Versioning::isCompatible(const std::optional<Versioning>& running) const {
    if (!running) {
        throw VersioningError(VersioningError::Case::invalidVersion);
    }
    if (format_ == running->format_) {
        return true;
    }
    return !(version_ > running->version_);
}

const QUuid& Versioning::formatId() {
    static const QUuid id = QUuid::fromString(QStringLiteral("89771d84-7e18-459e-bce7-496c0895022c"));
    return id;
}

const std::optional<std::string>& Versioning::appVersionText() {
    static const std::optional<std::string> text = std::string(buildinfo::shortVersion);
    return text;
}

const std::optional<std::string>& Versioning::appBuildText() {
    static const std::optional<std::string> text = std::string(buildinfo::buildNumber);
    return text;
}

std::optional<std::int64_t> Versioning::appBuildNumber() {
    static const std::optional<std::int64_t> number = buildNumber(appBuildText());
    return number;
}

const std::optional<Versioning>& Versioning::current() {
    static const std::optional<Versioning> record = currentFor(appVersionText());
    return record;
}

std::optional<std::int64_t> Versioning::buildNumber(std::optional<std::string_view> buildText) {
    if (!buildText) {
        return std::nullopt;
    }
    return signedDecimalNumber(*buildText);
}

std::optional<Versioning> Versioning::currentFor(std::optional<std::string_view> versionText) {
    try {
        return Versioning(formatId(), Version::parsing(versionText.value_or(std::string_view())));
    } catch (const VersioningError&) {
        return std::nullopt;
    }
}

} // namespace kestrin
