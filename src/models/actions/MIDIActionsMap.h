#pragma once

#include "foundation/StoredJson.h"
#include "models/actions/ActionsTarget.h"
#include "models/network/midi/MIDIMessages.h"
#include "models/network/midi/MSCCommand.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The MIDI Show Control message one action target reacts to: its command and
// its data bytes as hexadecimal text. The show keeps one map per target.
struct MIDIActionsMap {
    ActionsTarget target = ActionsTarget::startRecord;
    // None: the map is inactive.
    MSCCommand command = MSCCommand::none;
    QString dataString;
    // Learning: the next message of the command writes its data here. Not stored.
    bool capturing = false;

    static MIDIActionsMap make(ActionsTarget target, MSCCommand command = MSCCommand::none, QString data = {}) {
        MIDIActionsMap map;
        map.target = target;
        map.command = command;
        map.dataString = std::move(data);
        return map;
    }

    // Two maps are the same map when they are for the same target.
    friend bool operator==(const MIDIActionsMap& a, const MIDIActionsMap& b) { return a.target == b.target; }

    // The data bytes of a text: every run of one or two hexadecimal digits
    // is one byte, anything else only separates ("1 23 456" is 01 23 45 06).
    // None for an empty text; an empty list for a text without a digit.
    static std::optional<std::vector<std::uint8_t>> dataBytes(const QString& text);
    // Bytes as lower-case hexadecimal digits, two per byte, no separator.
    static QString dataText(const std::vector<std::uint8_t>& bytes);

    // While capturing, a message of the map's command with data ends the
    // capture and becomes the map's data. True when the map changed.
    bool learn(const MIDIShowControl& message);
};

// {"target": raw, "event": {"msc": {"event": {"command": raw, "dataString": text}}}}.
// Throws StoredValueError when a member is missing, a value unknown, or the
// event object holds no known kind or more than one.
stored::Json encode(const MIDIActionsMap& map);
MIDIActionsMap decodeMIDIActionsMap(const stored::Json& json);

} // namespace kestrin
