#pragma once

#include "foundation/StoredJson.h"
#include "models/actions/MIDIActionsMap.h"

#include <QString>
#include <QUuid>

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

    // "01:02:03"; a field above 99 prints in full.
    QString text() const;
    // An edited time: up to three numbers with any separators; one is an
    // hour, minutes and seconds carry over, the result wraps at midnight.
    // None for a text with no number or more than three.
    static std::optional<TimecodeObservation> parse(const QString& text);
};

// A closed range of positions; both ends count as inside.
struct TimecodeRange {
    TimecodeObservation lower;
    TimecodeObservation upper;
    friend auto operator<=>(const TimecodeRange&, const TimecodeRange&) = default;
};

// Inside the ranges: record (start) or stay stopped (stop).
enum class TimecodeStart { record = 1, stop = 2 };
// When the timecode stops while recording: stop, or leave the recording be.
enum class TimecodeStop { stop = 1, noChange = 2 };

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

// One range of the timecode actions as the operator edits it: the texts and
// the last valid times behind them.
struct TimecodeActionsRange {
    QUuid id = QUuid::createUuid();
    QString label;
    QString start = QStringLiteral("01:00:00");
    TimecodeObservation startTimecode{1, 0, 0};
    QString end = QStringLiteral("02:00:00");
    TimecodeObservation endTimecode{2, 0, 0};

    // Ranges are the same range when their ids are.
    friend bool operator==(const TimecodeActionsRange& a, const TimecodeActionsRange& b) { return a.id == b.id; }
    // Commits the edited text: a valid time replaces the last one (the text
    // in its normal form), an invalid text goes back to the last valid time.
    // True when the time or its text changed.
    bool commitStart() { return commit(start, startTimecode); }
    bool commitEnd() { return commit(end, endTimecode); }

private:
    static bool commit(QString& text, TimecodeObservation& time);
};

// The show's actions settings: the OSC actions id, one MIDI map per target
// and the timecode actions with their ranges.
struct ActionsSettings {
    bool useOSCActionsId = false;
    std::int64_t oscActionsId = 1;
    // One per target, in target order.
    std::vector<MIDIActionsMap> midiMaps = defaultMIDIMaps();
    bool timecodeEnabled = false;
    // Never stored: every loaded show starts with record.
    TimecodeStart timecodeStart = TimecodeStart::record;
    std::int64_t timecodeStartDelay = 0;     // milliseconds
    TimecodeStop timecodeStop = TimecodeStop::noChange;
    std::int64_t timecodeStopDelay = 1000;   // milliseconds
    std::vector<TimecodeActionsRange> timecodeRanges;

    static std::vector<MIDIActionsMap> defaultMIDIMaps();

    // The id the OSC actions addresses carry: none while its use is off,
    // whatever number is stored.
    std::optional<std::int64_t> effectiveOSCActionsId() const {
        return useOSCActionsId ? std::optional<std::int64_t>(oscActionsId) : std::nullopt;
    }
    // The processor's copy; a range whose start is not before its end is left out.
    TimecodeActionsSettings makeTimecodeActionsSettings() const;
    // Whether any map is learning.
    bool isCapturing() const;

    void addTimecodeRange();
    void removeTimecodeRange(const QUuid& id);
    // The ranges at these offsets, whatever their order.
    void removeTimecodeRanges(const std::vector<std::size_t>& offsets);

    // Which parts differ, for the three kinds of change the processors take.
    bool oscDiffers(const ActionsSettings& other) const;
    bool midiDiffers(const ActionsSettings& other) const;
    bool timecodeDiffers(const ActionsSettings& other) const;
    // The same ranges with the same texts, as typed and not yet committed.
    bool sameRangeTexts(const ActionsSettings& other) const;

    // The eight stored members in their fixed order.
    stored::Json encode() const;
    // Throws StoredValueError when "useOSCActionsId", "oscActionsId" or
    // "midiMaps" is missing or wrong, a map, range or time cannot be read, or
    // "timecodeStop" is neither 1 nor 2; missing timecode members take their
    // defaults. The maps become one per target in target order: the first
    // read for a target, a new one where none was.
    static ActionsSettings decode(const stored::Json& json);
};

} // namespace kestrin
