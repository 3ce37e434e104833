#pragma once

#include "foundation/StoredJson.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrin {

// The kind of a destination without its payload. Only local is offered; the
// other two are withdrawn and refused when read.
enum class FileArchiveStore { local, photos, dropbox };
const std::vector<FileArchiveStore>& allFileArchiveStores();

// The older stored form of a destination, still read and written back unchanged.
struct LegacyFileArchive {
    enum class Kind { local };
    Kind kind = Kind::local;
    std::optional<QUrl> directory;

    static LegacyFileArchive defaultArchive() { return {}; }
    friend bool operator==(const LegacyFileArchive&, const LegacyFileArchive&) = default;
};

// Where one kind of output file goes: a local folder, or the default (no
// folder; the recording engine falls back to the Desktop).
struct FileArchive {
    // dropbox and photos are withdrawn: never constructed, refused when read.
    enum class Kind { local, dropbox, photos };
    enum class Location { recording, snapshot, cueSnapshot };

    Kind kind = Kind::local;
    std::optional<QUrl> directory;

    static FileArchive local(std::optional<QUrl> directory) { return {Kind::local, std::move(directory)}; }
    static FileArchive defaultArchive() { return {}; }
    static FileArchive fromLegacy(const LegacyFileArchive& legacy) { return local(legacy.directory); }

    FileArchiveStore store() const { return FileArchiveStore::local; }
    // "Local (/path)" or "Local (default)", for settings-change log lines.
    QString description() const;

    friend bool operator==(const FileArchive&, const FileArchive&) = default;
};
std::size_t qHash(const FileArchive& archive, std::size_t seed = 0) noexcept;

// One entry of a Dropbox folder listing; identified by its path alone.
struct DropboxFile {
    QString name;
    QString path;
    friend bool operator==(const DropboxFile& a, const DropboxFile& b) { return a.path == b.path; }
};
std::size_t qHash(const DropboxFile& file, std::size_t seed = 0) noexcept;

// The reading errors of a one-key archive object, with their fixed descriptions.
class FileArchiveDecodingError : public StoredValueError {
public:
    using StoredValueError::StoredValueError;
    static FileArchiveDecodingError invalidNumberOfKeys();
    static FileArchiveDecodingError unavailableElement();
};

// Folder URLs as stored: the absolute text of a file URL. Reading accepts only
// "file:" URLs whose host is empty or "localhost".
std::string storedURLText(const QUrl& url);
QUrl storedFileURL(const stored::Json& value, const char* key);

void to_json(stored::Json& json, const FileArchive& archive);
void from_json(const stored::Json& json, FileArchive& archive);
void to_json(stored::Json& json, const LegacyFileArchive& archive);
void from_json(const stored::Json& json, LegacyFileArchive& archive);
void to_json(stored::Json& json, FileArchive::Location location);
void from_json(const stored::Json& json, FileArchive::Location& location);
void to_json(stored::Json& json, FileArchiveStore store);
void from_json(const stored::Json& json, FileArchiveStore& store);
void to_json(stored::Json& json, const DropboxFile& file);
void from_json(const stored::Json& json, DropboxFile& file);

} // namespace kestrin
