#pragma once

#include "models/actions/MIDIActionsMSCMap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// An hours:minutes:seconds position of the timecode actions.
struct TimecodeObservation {
    std::uint8_t h = 0;
    std::uint8_t m = 0;
    std::uint8_t s = 0;
    friend auto operator<=>(const TimecodeObservation&, const TimecodeObservation&) = default;
};

// A closed range of positions; both ends count as inside.
struct TimecodeRange {
    TimecodeObservation lower;
    TimecodeObservation upper;
    friend auto operator<=>(const TimecodeRange&, const TimecodeRange&) = default;
};

// Inside the ranges: record (start) or stay stopped (stop).
enum class TimecodeStart { record, stop };
// When the timecode stops while recording: stop, or leave the recording be.
enum class TimecodeStop { stop, noChange };

// What the timecode actions processor works from: a copy, so that later edits
// reach it only through the settings step.
struct TimecodeActionsSettings {
    bool enabled = false;
    TimecodeStart start = TimecodeStart::record;
    std::int64_t startDelay = 0; // milliseconds
    TimecodeStop stop = TimecodeStop::stop;
    std::int64_t stopDelay = 0; // milliseconds
    std::vector<TimecodeRange> ranges;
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
