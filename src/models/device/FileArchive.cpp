/*
 * Converts the archive types to and from their stored JSON, and gives them hashes and a log
 * description. An enum case is stored as an object whose one key names it, as in {"recording":{}};
 * for a local destination the value under that key may also hold a folder URL. Reading goes
 * through caseKey to pick the case, then through readLocalDirectory and storedFileURL for the
 * folder, and a refused case or URL is thrown as StoredValueError or its subclass.
 */
#include "models/device/FileArchive.h"

#include <QHashFunctions>

#include <array>
#include <string_view>

namespace kestrin {

const std::vector<FileArchiveStore>& allFileArchiveStores() {
    static const std::vector<FileArchiveStore> stores{FileArchiveStore::local};
    return stores;
}

QString FileArchive::description() const {
    if (!directory) {
        return QStringLiteral("Local (default)");
    }
    // toLocalFile returns an empty string for a URL that is not a local file, so such a URL shows
    // its path instead.
    const QString path = directory->isLocalFile() ? directory->toLocalFile() : directory->path();
    return QStringLiteral("Local (") + path + QLatin1Char(')');
}

// Equality compares kind and directory, so both feed the hash; the has_value flag separates "no
// folder" from a folder before the URL is mixed in.
std::size_t qHash(const FileArchive& archive, std::size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(archive.kind), archive.directory.has_value());
    return archive.directory ? qHash(*archive.directory, seed) : seed;
}

// Equality ignores the name, so hashing it too would give equal files different hashes and break
// lookups in hashed containers.
std::size_t qHash(const DropboxFile& file, std::size_t seed) noexcept { return qHash(file.path, seed); }

FileArchiveDecodingError FileArchiveDecodingError::invalidNumberOfKeys() {
    return FileArchiveDecodingError("Invalid number of keys found, expected one.");
}
FileArchiveDecodingError FileArchiveDecodingError::unavailableElement() {
    return FileArchiveDecodingError("Unavailable enum element encountered.");
}

std::string storedURLText(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

QUrl storedFileURL(const stored::Json& value, const char* key) {
    QUrl url(QString::fromStdString(stored::toString(value, key)), QUrl::StrictMode);
    const QString host = url.host();
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
        throw StoredValueError(std::string("The value of \"") + key + "\" is not a local file URL.");
    }
    // "file://localhost/x" names the same folder as "file:///x".
    url.setHost(QString());
    return url;
}

namespace {

// The one case key of a one-key object among the names of the type's cases;
// keys that name no case are ignored.
template <std::size_t N>
std::string_view caseKey(const stored::Json& json, const std::array<std::string_view, N>& cases) {
    if (!json.is_object()) {
        throw FileArchiveDecodingError::invalidNumberOfKeys();
    }
    std::string_view found;
    // Counts recognised names, not keys: with archiveCases, {"local":{},"extra":1} counts 1 and
    // passes, {"local":{},"photos":{}} counts 2 and throws, and {} counts 0 and throws.
    int count = 0;
    for (const auto& item : json.items()) {
        for (const auto name : cases) {
            if (item.key() == name) {
                found = name;
                ++count;
            }
        }
    }
    if (count != 1) {
        throw FileArchiveDecodingError::invalidNumberOfKeys();
    }
    // The view points into the constexpr case array, not into the JSON, so it stays valid after
    // the JSON is gone.
    return found;
}

stored::Json localObject(const std::optional<QUrl>& directory) {
    stored::Json payload = stored::Json::object();
    // The default destination is written as {"local":{}}, without a "directory" key;
    // readLocalDirectory turns that absence back into nullopt.
    if (directory) {
        payload["directory"] = storedURLText(*directory);
    }
    stored::Json json = stored::Json::object();
    json["local"] = std::move(payload);
    return json;
}

std::optional<QUrl> readLocalDirectory(const stored::Json& json) {
    // Callers run caseKey first, which guarantees that the "local" key exists here.
    const auto& payload = stored::toObject(json.at("local"), "local");
    if (const auto* directory = stored::find(payload, "directory")) {
        return storedFileURL(*directory, "directory");
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 3> archiveCases{"local", "dropbox", "photos"};
constexpr std::array<std::string_view, 1> legacyCases{"local"};
constexpr std::array<std::string_view, 3> locationCases{"recording", "snapshot", "cueSnapshot"};
constexpr std::array<std::string_view, 3> storeCases{"local", "photos", "dropbox"};

} // namespace

void to_json(stored::Json& json, const FileArchive& archive) { json = localObject(archive.directory); }

void from_json(const stored::Json& json, FileArchive& archive) {
    const auto key = caseKey(json, archiveCases);
    // The withdrawn names stay in archiveCases so that they are recognised and reported as
    // unavailable, not as a wrong number of keys.
    if (key != "local") {
        throw FileArchiveDecodingError::unavailableElement();
    }
    archive = FileArchive::local(readLocalDirectory(json));
}

void to_json(stored::Json& json, const LegacyFileArchive& archive) { json = localObject(archive.directory); }

void from_json(const stored::Json& json, LegacyFileArchive& archive) {
    // Called for its check alone: with a single legal case the returned name carries no news, but
    // a missing "local" must throw before the payload is read.
    caseKey(json, legacyCases);
    archive = LegacyFileArchive{LegacyFileArchive::Kind::local, readLocalDirectory(json)};
}

void to_json(stored::Json& json, FileArchive::Location location) {
    json = stored::Json::object();
    // The enum value is the index into locationCases, so the array must keep the enum's order:
    // cueSnapshot is 2 and gives {"cueSnapshot":{}}.
    json[std::string(locationCases[static_cast<std::size_t>(location)])] = stored::Json::object();
}

void from_json(const stored::Json& json, FileArchive::Location& location) {
    const auto key = caseKey(json, locationCases);
    // The payload carries no data, but it is still passed through toObject before the case is
    // accepted.
    stored::toObject(json.at(std::string(key)), std::string(key).c_str());
    for (std::size_t index = 0; index < locationCases.size(); ++index) {
        if (locationCases[index] == key) {
            location = static_cast<FileArchive::Location>(index);
        }
    }
}

void to_json(stored::Json& json, FileArchiveStore store) {
    json = stored::Json::object();
    // Indexed by enum value like the locations; storeCases follows FileArchiveStore, where photos
    // comes before dropbox, unlike in archiveCases.
    json[std::string(storeCases[static_cast<std::size_t>(store)])] = stored::Json::object();
}

void from_json(const stored::Json& json, FileArchiveStore& store) {
    if (caseKey(json, storeCases) != "local") {
        throw FileArchiveDecodingError::unavailableElement();
    }
    store = FileArchiveStore::local;
}

void to_json(stored::Json& json, const DropboxFile& file) {
    json = stored::Json::object();
    json["name"] = file.name.toStdString();
    json["path"] = file.path.toStdString();
}

void from_json(const stored::Json& json, DropboxFile& file) {
    file.name = QString::fromStdString(stored::toString(stored::require(json, "name"), "name"));
    file.path = QString::fromStdString(stored::toString(stored::require(json, "path"), "path"));
}

} // namespace kestrin
