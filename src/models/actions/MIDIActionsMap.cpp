#include "models/actions/MIDIActionsMap.h"

namespace kestrin {
namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The kinds of event a map can hold; only MIDI Show Control so far.
constexpr const char* eventKinds[] = {"msc"};

} // namespace

std::optional<std::vector<std::uint8_t>> MIDIActionsMap::dataBytes(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    int value = -1;
    int digits = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            if (digits > 0) bytes.push_back(static_cast<std::uint8_t>(value));
            digits = 0;
            continue;
        }
        value = digits == 0 ? digit : value * 16 + digit;
        if (++digits == 2) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            digits = 0;
        }
    }
    if (digits > 0) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

QString MIDIActionsMap::dataText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 2));
    for (const auto byte : bytes) {
        text.append(QChar(digits[byte >> 4]));
        text.append(QChar(digits[byte & 0x0F]));
    }
    return text;
}

bool MIDIActionsMap::learn(const MIDIShowControl& message) {
    if (!capturing || message.command != command || !message.data || message.data->empty()) return false;
    capturing = false;
    dataString = dataText(*message.data);
    return true;
}

stored::Json encode(const MIDIActionsMap& map) {
    stored::Json event = stored::Json::object();
    event["command"] = mscCommandRaw(map.command);
    event["dataString"] = map.dataString.toStdString();
    stored::Json json = stored::Json::object();
    json["target"] = static_cast<int>(map.target);
    json["event"] = {{"msc", {{"event", std::move(event)}}}};
    return json;
}

MIDIActionsMap decodeMIDIActionsMap(const stored::Json& json) {
    stored::toObject(json, "midiMaps");
    MIDIActionsMap map;
    const auto target = actionsTargetFromRaw(stored::toInt(stored::require(json, "target"), "target"));
    if (!target) throw StoredValueError("\"target\" names no action");
    map.target = *target;
    const auto& event = stored::toObject(stored::require(json, "event"), "event");
    int kinds = 0;
    for (const char* kind : eventKinds) kinds += event.contains(kind) ? 1 : 0;
    if (kinds != 1) throw StoredValueError("Invalid number of keys found, expected one.");
    const auto& msc = stored::toObject(stored::require(event, "msc"), "msc");
    const auto& body = stored::toObject(stored::require(msc, "event"), "event");
    const auto raw = stored::toInteger(stored::require(body, "command"), "command", 0, 255);
    const auto command = mscCommandFromRaw(static_cast<std::uint8_t>(raw));
    if (!command) throw StoredValueError("\"command\" names no MIDI Show Control command");
    map.command = *command;
    map.dataString = QString::fromStdString(stored::toString(stored::require(body, "dataString"), "dataString"));
    return map;
}

} // namespace kestrin
