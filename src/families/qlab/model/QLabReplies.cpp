#include "families/qlab/model/QLabReplies.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kestrin {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& path, const std::string& reason) { throw QLabReplyError(path + ": " + reason); }

const Json* find(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& required(const Json& object, const char* key, const std::string& path) {
    const Json* value = find(object, key);
    if (!value) fail(path + "." + key, "is missing");
    return *value;
}

std::string text(const Json& value, const std::string& path) {
    if (!value.is_string()) fail(path, "is not a text");
    return value.get<std::string>();
}

std::optional<QString> optionalText(const Json& object, const char* key, const std::string& path) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    return QString::fromStdString(text(*value, path + "." + key));
}

std::optional<bool> optionalBool(const Json& object, const char* key, const std::string& path) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) fail(path + "." + key, "is not a Boolean");
    return value->get<bool>();
}

std::optional<double> optionalDouble(const Json& object, const char* key, const std::string& path) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) fail(path + "." + key, "is not a number");
    return value->get<double>();
}

// A number with an integral value that a signed 64-bit integer holds,
// however it is written (53000, 53000.0, 5.3e4); none otherwise.
std::optional<std::int64_t> integralValue(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 itself does not fit; every double below it converts exactly.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// A fraction or a value out of the field's range fails.
std::int64_t integer(const Json& value, const std::string& path, std::int64_t minimum, std::int64_t maximum) {
    if (!value.is_number()) fail(path, "is not an integer");
    const auto result = integralValue(value);
    if (!result || *result < minimum || *result > maximum) fail(path, "is no integer within its range");
    return *result;
}

std::optional<std::int64_t> optionalInteger(const Json& object, const char* key, const std::string& path) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    return integer(*value, path + "." + key, std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max());
}

std::optional<QUuid> optionalUuid(const Json& object, const char* key, const std::string& path) {
    const auto value = optionalText(object, key, path);
    if (!value) return std::nullopt;
    return QLabReplies::parseUuid(value->toStdString());
}

// None: a text that is no UUID, and the element is left out.
std::optional<QUuid> requiredUuid(const Json& object, const char* key, const std::string& path) {
    return QLabReplies::parseUuid(text(required(object, key, path), path + "." + key));
}

Json parse(std::string_view json) {
    if (json.size() > QLabReplies::maximumReplySize) fail("reply", "is larger than the largest reply read");
    try {
        Json parsed = Json::parse(json, [](int depth, Json::parse_event_t, Json&) {
            if (depth > QLabReplies::maximumDepth) throw QLabReplyError("reply: is nested too deeply");
            return true;
        });
        if (!parsed.is_object()) fail("reply", "is not an object");
        return parsed;
    } catch (const Json::exception& error) {
        throw QLabReplyError(std::string("reply: is not JSON (") + error.what() + ")");
    }
}

template <class Record>
void envelope(const Json& root, Record& record) {
    if (const Json* id = find(root, "workspace_id")) {
        record.workspaceId = QLabReplies::parseUuid(text(*id, "workspace_id"));
    }
    record.address = text(required(root, "address", ""), "address");
}

QLabReplyStatus strictStatus(const Json& root) {
    const auto status = text(required(root, "status", ""), "status");
    if (status == "ok") return QLabReplyStatus::ok;
    if (status == "error") return QLabReplyStatus::error;
    if (status == "denied") return QLabReplyStatus::denied;
    fail("status", "is no reply status");
}

std::optional<QLabReplyWorkspace> workspace(const Json& value, const std::string& path) {
    if (!value.is_object()) fail(path, "is not an object");
    const auto id = requiredUuid(value, "uniqueID", path);
    QLabReplyWorkspace record;
    if (auto version = optionalText(value, "version", path)) record.version = *version;
    record.displayName = optionalText(value, "displayName", path);
    record.hasPasscode = optionalBool(value, "hasPasscode", path);
    if (const Json* port = find(value, "port")) record.port = static_cast<std::uint16_t>(integer(*port, path + ".port", 0, 65535));
    if (!id) return std::nullopt;
    record.id = *id;
    return record;
}

std::optional<QLabReplyCue> cue(const Json& value, const std::string& path, int depth) {
    if (depth > QLabReplies::maximumDepth) fail(path, "is nested too deeply");
    if (!value.is_object()) fail(path, "is not an object");
    const auto id = requiredUuid(value, "uniqueID", path);
    QLabReplyCue record;
    if (const auto type = optionalText(value, "type", path)) record.type = QLabCueTypes::fromRaw(type->toStdString());
    record.name = optionalText(value, "listName", path);
    record.number = optionalText(value, "number", path);
    record.notes = optionalText(value, "notes", path);
    record.preWait = optionalDouble(value, "preWait", path);
    record.duration = optionalDouble(value, "duration", path);
    record.postWait = optionalDouble(value, "postWait", path);
    if (const auto raw = optionalInteger(value, "continueMode", path)) record.continueMode = qLabCueContinueModeFromRaw(*raw);
    if (const auto raw = optionalInteger(value, "mode", path)) record.mode = qLabCueModeFromRaw(*raw);
    record.isBroken = optionalBool(value, "isBroken", path);
    record.isRunning = optionalBool(value, "isRunning", path);
    record.isPaused = optionalBool(value, "isPaused", path);
    record.ratioPreWaitElapsed = optionalDouble(value, "percentPreWaitElapsed", path);
    record.ratioDurationElapsed = optionalDouble(value, "percentActionElapsed", path);
    record.ratioPostWaitElapsed = optionalDouble(value, "percentPostWaitElapsed", path);
    if (const Json* children = find(value, "cues")) {
        if (!children->is_array()) fail(path + ".cues", "is not a list");
        std::vector<QLabReplyCue> list;
        list.reserve(children->size());
        for (std::size_t i = 0; i < children->size(); ++i) {
            if (auto child = cue((*children)[i], path + ".cues", depth + 1)) list.push_back(std::move(*child));
        }
        record.cues = std::move(list);
    }
    record.playbackPosition = optionalUuid(value, "playbackPositionID", path);
    if (!id) return std::nullopt;
    record.id = *id;
    return record;
}

// A list first, then one element; otherwise "Wrong type for Data". None
// when the one element is left out (its id is no UUID).
template <class Element, class Decode>
std::optional<std::variant<std::vector<Element>, Element>> unionOf(const Json& data, Decode decode) {
    if (data.is_array()) {
        try {
            std::vector<Element> list;
            list.reserve(data.size());
            for (const auto& element : data)
                if (auto decoded = decode(element)) list.push_back(std::move(*decoded));
            return list;
        } catch (const QLabReplyError&) {
        }
    } else if (data.is_object()) {
        try {
            auto decoded = decode(data);
            if (!decoded) return std::nullopt;
            return std::variant<std::vector<Element>, Element>(std::move(*decoded));
        } catch (const QLabReplyError&) {
        }
    }
    throw QLabReplyError("data: Wrong type for Data");
}

} // namespace

std::optional<QLabCueState> QLabReplyCue::cueState(QLabCueState::Clock::time_point at) const {
    if (!isRunning || !isPaused || !ratioPreWaitElapsed || !ratioDurationElapsed || !ratioPostWaitElapsed)
        return std::nullopt;
    if (*isRunning) return QLabCueState::running(*ratioPreWaitElapsed, *ratioDurationElapsed, *ratioPostWaitElapsed, at);
    if (*isPaused) return QLabCueState::paused(*ratioPreWaitElapsed, *ratioDurationElapsed, *ratioPostWaitElapsed);
    return QLabCueState::stopped();
}

QLabReplyWorkspaces QLabReplies::decodeWorkspaces(std::string_view json) {
    const Json root = parse(json);
    QLabReplyWorkspaces record;
    envelope(root, record);
    record.status = strictStatus(root);
    record.data = unionOf<QLabReplyWorkspace>(required(root, "data", ""),
                                              [](const Json& v) { return workspace(v, "data"); });
    return record;
}

QLabReplyCues QLabReplies::decodeCues(std::string_view json) {
    const Json root = parse(json);
    QLabReplyCues record;
    envelope(root, record);
    record.status = strictStatus(root);
    if (const Json* data = find(root, "data"))
        record.data = unionOf<QLabReplyCue>(*data, [](const Json& v) { return cue(v, "data", 1); });
    return record;
}

QLabReplyActiveCues QLabReplies::decodeActiveCues(std::string_view json) {
    const Json root = parse(json);
    QLabReplyActiveCues record;
    envelope(root, record);
    record.status = strictStatus(root);
    const Json& data = required(root, "data", "");
    if (!data.is_array()) fail("data", "is not a list");
    record.cueIds.reserve(data.size());
    for (const auto& element : data) {
        if (!element.is_object()) fail("data", "is not an object");
        if (const auto id = requiredUuid(element, "uniqueID", "data")) record.cueIds.push_back(*id);
    }
    return record;
}

QLabReplyValue QLabReplies::decodeValue(std::string_view json) {
    const Json root = parse(json);
    QLabReplyValue record;
    envelope(root, record);
    const auto status = text(required(root, "status", ""), "status");
    record.status = status == "ok" ? QLabReplyStatus::ok : status == "denied" ? QLabReplyStatus::denied
                                                                             : QLabReplyStatus::error;
    if (const Json* data = find(root, "data")) {
        // A text, else a signed 64-bit integer, else a float that holds it.
        if (data->is_string()) {
            record.value = QString::fromStdString(data->get<std::string>());
        } else if (const auto whole = integralValue(*data)) {
            record.value = *whole;
        } else if (const double d = data->is_number() ? data->get<double>() : 0.0;
                   data->is_number() && std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
            record.value = static_cast<float>(d);
        } else {
            fail("data", "Wrong type for Data");
        }
    }
    return record;
}

std::optional<QUuid> QLabReplies::parseUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(QLatin1String(text.data(), static_cast<qsizetype>(text.size())));
    if (id.isNull() && text != "00000000-0000-0000-0000-000000000000") return std::nullopt;
    return id;
}

std::string QLabReplies::oscText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

} // namespace kestrin
