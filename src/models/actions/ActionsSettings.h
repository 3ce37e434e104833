#pragma once

#include "models/actions/MIDIActionsMSCMap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// What the timecode actions processor works from: a copy, so that later edits
// reach it only through the settings step.
struct TimecodeActionsSettings {
    bool enabled = false;
    bool start = false;
    std::int64_t startDelay = 0; // milliseconds
    bool stop = false;
    std::int64_t stopDelay = 0; // milliseconds
    friend bool operator==(const TimecodeActionsSettings&, const TimecodeActionsSettings&) = default;
};

// The show's actions settings, as far as the network model reads them.
struct ActionsSettings {
    bool useOSCActionsId = false;
    std::int64_t oscActionsId = 0;
    TimecodeActionsSettings timecode;
    // What received MIDI Show Control messages do.
    std::vector<MIDIActionsMSCMap> midiMaps;

    // The id the OSC actions addresses carry: none while its use is off,
    // whatever number is stored.
    std::optional<std::int64_t> effectiveOSCActionsId() const {
        return useOSCActionsId ? std::optional<std::int64_t>(oscActionsId) : std::nullopt;
    }
    TimecodeActionsSettings makeTimecodeActionsSettings() const { return timecode; }
};

} // namespace kestrin
