#include "app/ui/SettingsItemsCoding.h"

#include "foundation/LocalizedStringResource.h"

#include <QHashFunctions>

#include <array>

namespace kestrin {

namespace SettingsItems {

stored::Json caseObject(const char* name, stored::Json payload) {
    stored::Json object = stored::Json::object();
    object[name] = std::move(payload);
    return object;
}

DecodedCase decodeCase(const stored::Json& json, std::initializer_list<const char*> names) {
    if (!json.is_object()) throw StoredValueError("Expected an object.");
    const stored::Json* found = nullptr;
    std::size_t index = 0;
    int count = 0;
    std::size_t position = 0;
    for (const char* name : names) {
        if (const auto member = json.find(name); member != json.end()) {
            ++count;
            found = &*member;
            index = position;
        }
        ++position;
    }
    if (count != 1) throw StoredValueError("Invalid number of keys found, expected one.");
    stored::toObject(*found, *(names.begin() + static_cast<std::ptrdiff_t>(index)));
    return {index, *found};
}

std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

QUuid uuid(const stored::Json& object, const char* key) {
    const std::string text = stored::toString(stored::require(object, key), key);
    const QUuid id = QUuid::fromString(QString::fromStdString(text));
    // A canonical identifier only: 36 characters in 8-4-4-4-12 groups.
    if (id.isNull() || text.size() != 36) throw StoredValueError("Invalid UUID string: " + text.substr(0, 64));
    return id;
}

namespace {
constexpr std::array<const char*, 6> rootKeys{
    "COMMON_SETTINGS_GENERAL_TITLE", "COMMON_SETTINGS_CONNECTIONS_TITLE", "COMMON_SETTINGS_COMPOSITIONS_TITLE",
    "COMMON_SETTINGS_WIDGETS_TITLE", "COMMON_SETTINGS_RECORDING_TITLE",   "COMMON_SETTINGS_ACTIONS_TITLE",
};
constexpr std::array<const char*, 4> generalKeys{
    "COMMON_SETTINGS_GENERAL_SHOW_TITLE",
    "COMMON_SETTINGS_GENERAL_SACN_STATUS_TITLE",
    "COMMON_SETTINGS_GENERAL_DEVICE_TITLE",
    "COMMON_SETTINGS_GENERAL_AUTOMATIC_UPDATES_TITLE",
};
constexpr std::array<const char*, 3> recordingKeys{
    "COMMON_SETTINGS_RECORDING_GENERAL_TITLE",
    "COMMON_SETTINGS_RECORDING_CAPTURE_TITLE",
    "COMMON_SETTINGS_RECORDING_OUTPUT_TITLE",
};
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }
} // namespace

const char* titleKey(SettingsRootItem item) { return rootKeys.at(static_cast<std::size_t>(item)); }
const char* titleKey(SettingsGeneralItem item) { return generalKeys.at(static_cast<std::size_t>(item)); }
const char* titleKey(SettingsRecordingItem item) { return recordingKeys.at(static_cast<std::size_t>(item)); }
QString title(SettingsRootItem item) { return text(titleKey(item)); }
QString title(SettingsGeneralItem item) { return text(titleKey(item)); }
QString title(SettingsRecordingItem item) { return text(titleKey(item)); }

} // namespace SettingsItems

using SettingsItems::caseObject;
using SettingsItems::decodeCase;

namespace {

// The fixed items: case names in declaration order.
constexpr std::initializer_list<const char*> rootNames{"general",   "connections", "compositions",
                                                       "widgets",   "recording",   "actions"};
constexpr std::initializer_list<const char*> generalNames{"show", "sACNStatus", "device", "automaticUpdates"};
constexpr std::initializer_list<const char*> recordingNames{"general", "capture", "output"};
constexpr std::initializer_list<const char*> actionsNames{"osc", "midi", "timecode", "connection"};
constexpr std::initializer_list<const char*> outputNames{"fileArchive", "dropboxFileList", "fileArchiveUploads",
                                                         "temporaryFiles"};

template <class Enum>
void encodeFixed(stored::Json& json, Enum item, std::initializer_list<const char*> names) {
    json = caseObject(*(names.begin() + static_cast<std::ptrdiff_t>(item)));
}

template <class Enum>
void decodeFixed(const stored::Json& json, Enum& item, std::initializer_list<const char*> names) {
    item = static_cast<Enum>(decodeCase(json, names).index);
}

stored::Json idPayload(const char* label, const QUuid& id) {
    stored::Json payload = stored::Json::object();
    payload[label] = SettingsItems::uuidText(id);
    return payload;
}

FileArchive::Location location(const stored::Json& payload) {
    return stored::require(payload, "location").get<FileArchive::Location>();
}

} // namespace

void to_json(stored::Json& json, SettingsRootItem item) { encodeFixed(json, item, rootNames); }
void from_json(const stored::Json& json, SettingsRootItem& item) { decodeFixed(json, item, rootNames); }
void to_json(stored::Json& json, SettingsGeneralItem item) { encodeFixed(json, item, generalNames); }
void from_json(const stored::Json& json, SettingsGeneralItem& item) { decodeFixed(json, item, generalNames); }
void to_json(stored::Json& json, SettingsRecordingItem item) { encodeFixed(json, item, recordingNames); }
void from_json(const stored::Json& json, SettingsRecordingItem& item) { decodeFixed(json, item, recordingNames); }

void to_json(stored::Json& json, const SettingsConnectionsItem& item) {
    json = caseObject("connection", idPayload("id", item.id));
}
void from_json(const stored::Json& json, SettingsConnectionsItem& item) {
    item.id = SettingsItems::uuid(decodeCase(json, {"connection"}).payload, "id");
}
void to_json(stored::Json& json, const SettingsCompositionsItem& item) {
    json = caseObject("composition", idPayload("id", item.id));
}
void from_json(const stored::Json& json, SettingsCompositionsItem& item) {
    item.id = SettingsItems::uuid(decodeCase(json, {"composition"}).payload, "id");
}
void to_json(stored::Json& json, const SettingsWidgetsItem& item) {
    json = caseObject("widget", idPayload("id", item.id));
}
void from_json(const stored::Json& json, SettingsWidgetsItem& item) {
    item.id = SettingsItems::uuid(decodeCase(json, {"widget"}).payload, "id");
}

void to_json(stored::Json& json, const SettingsActionsItem& item) {
    const char* name = *(actionsNames.begin() + static_cast<std::ptrdiff_t>(item.kind));
    json = item.kind == SettingsActionsItem::Case::connection ? caseObject(name, idPayload("id", item.id))
                                                              : caseObject(name);
}
void from_json(const stored::Json& json, SettingsActionsItem& item) {
    const auto decoded = decodeCase(json, actionsNames);
    const auto kind = static_cast<SettingsActionsItem::Case>(decoded.index);
    item = kind == SettingsActionsItem::Case::connection
               ? SettingsActionsItem::connection(SettingsItems::uuid(decoded.payload, "id"))
               : SettingsActionsItem{kind, {}};
}

void to_json(stored::Json& json, const SettingsConnectionDestination& item) {
    json = caseObject("automationInputs", idPayload("connectionId", item.connectionId));
}
void from_json(const stored::Json& json, SettingsConnectionDestination& item) {
    item.connectionId = SettingsItems::uuid(decodeCase(json, {"automationInputs"}).payload, "connectionId");
}

void to_json(stored::Json& json, const SettingsRecordingOutputDestination& item) {
    using Case = SettingsRecordingOutputDestination::Case;
    const char* name = *(outputNames.begin() + static_cast<std::ptrdiff_t>(item.kind));
    stored::Json payload = stored::Json::object();
    if (item.kind == Case::dropboxFileList) payload["directory"] = item.directory;
    if (item.kind == Case::fileArchive || item.kind == Case::dropboxFileList) payload["location"] = item.location;
    json = caseObject(name, std::move(payload));
}
void from_json(const stored::Json& json, SettingsRecordingOutputDestination& item) {
    using Case = SettingsRecordingOutputDestination::Case;
    const auto decoded = decodeCase(json, outputNames);
    switch (static_cast<Case>(decoded.index)) {
    case Case::fileArchive:
        item = SettingsRecordingOutputDestination::fileArchive(location(decoded.payload));
        break;
    case Case::dropboxFileList: {
        auto directory = stored::require(decoded.payload, "directory").get<DropboxFile>();
        item = SettingsRecordingOutputDestination::dropboxFileList(std::move(directory), location(decoded.payload));
        break;
    }
    case Case::fileArchiveUploads:
        item = SettingsRecordingOutputDestination::fileArchiveUploads();
        break;
    case Case::temporaryFiles:
        item = SettingsRecordingOutputDestination::temporaryFiles();
        break;
    }
}

void to_json(stored::Json& json, const SettingsRecordingCaptureDestination&) { json = caseObject("audioChannels"); }
void from_json(const stored::Json& json, SettingsRecordingCaptureDestination& item) {
    decodeCase(json, {"audioChannels"});
    item = {};
}

// ---- Equality and hashing ----

bool operator==(const SettingsRecordingOutputDestination& a, const SettingsRecordingOutputDestination& b) {
    using Case = SettingsRecordingOutputDestination::Case;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Case::fileArchive:
        return a.location == b.location;
    case Case::dropboxFileList:
        return a.location == b.location && a.directory == b.directory;
    case Case::fileArchiveUploads:
    case Case::temporaryFiles:
        return true;
    }
    return true;
}

std::size_t qHash(SettingsRootItem item, std::size_t seed) noexcept { return ::qHash(static_cast<int>(item), seed); }
std::size_t qHash(SettingsGeneralItem item, std::size_t seed) noexcept {
    return ::qHash(static_cast<int>(item), seed);
}
std::size_t qHash(SettingsRecordingItem item, std::size_t seed) noexcept {
    return ::qHash(static_cast<int>(item), seed);
}
std::size_t qHash(const SettingsConnectionsItem& item, std::size_t seed) noexcept {
    return qHashMulti(seed, 0, item.id);
}
std::size_t qHash(const SettingsCompositionsItem& item, std::size_t seed) noexcept {
    return qHashMulti(seed, 0, item.id);
}
std::size_t qHash(const SettingsWidgetsItem& item, std::size_t seed) noexcept { return qHashMulti(seed, 0, item.id); }
std::size_t qHash(const SettingsActionsItem& item, std::size_t seed) noexcept {
    const int position = static_cast<int>(item.kind);
    if (item.kind != SettingsActionsItem::Case::connection) return qHashMulti(seed, position);
    return qHashMulti(seed, position, item.id);
}
std::size_t qHash(const SettingsConnectionDestination& item, std::size_t seed) noexcept {
    return qHashMulti(seed, 0, item.connectionId);
}
std::size_t qHash(const SettingsRecordingOutputDestination& item, std::size_t seed) noexcept {
    using Case = SettingsRecordingOutputDestination::Case;
    const int position = static_cast<int>(item.kind);
    const int location = static_cast<int>(item.location);
    switch (item.kind) {
    case Case::fileArchive:
        return qHashMulti(seed, position, location);
    case Case::dropboxFileList:
        // The folder by its path alone, as its equality.
        return qHashMulti(seed, position, item.directory.path, location);
    case Case::fileArchiveUploads:
    case Case::temporaryFiles:
        break;
    }
    return qHashMulti(seed, position);
}
std::size_t qHash(const SettingsRecordingCaptureDestination&, std::size_t seed) noexcept {
    return qHashMulti(seed, 0);
}

} // namespace kestrin
