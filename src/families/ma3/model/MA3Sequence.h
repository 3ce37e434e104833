#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class OSCArgument;

// The console's key and fader vocabulary, shared by sequences and masters;
// the raw values are what the console sends.
enum class MA3KeyStatus : std::int32_t { keyUp = 0, keyDown = 1 };
std::optional<MA3KeyStatus> ma3KeyStatusFromRaw(std::int64_t raw);
QString label(MA3KeyStatus status);

enum class MA3FaderSource : std::int32_t { physicalRotatoryKnob = 0, onScreenFaderCommand = 1, physicalFader = 3 };
std::optional<MA3FaderSource> ma3FaderSourceFromRaw(std::int64_t raw);
QString label(MA3FaderSource source);

// Which master of a sequence its fader drives. On the wire it is the fader
// name ("FaderMaster", exact case); in widget settings the stored value, the
// position in this order counted from 1.
enum class MA3SelectedMaster { master = 1, xFade, xFadeA, xFadeB, temp, rate, speed, highlight, lowlight, solo, time };
const std::vector<MA3SelectedMaster>& allMA3SelectedMasters();
std::optional<MA3SelectedMaster> ma3SelectedMasterFromFaderName(std::string_view faderName);
std::optional<MA3SelectedMaster> ma3SelectedMasterFromStored(std::int64_t stored);
QString label(MA3SelectedMaster master);
QString unitLabel(MA3SelectedMaster master);
// The displayed value of a fader percentage (speed in BPM, time in seconds).
QString valueText(MA3SelectedMaster master, double percent);

// A number as the console's values are shown: the current locale, at most
// one fraction digit, no grouping.
QString ma3NumberText(double value);

// A cue start or stop seen on a sequence. Two are the same event when their
// info and kind agree; the time is when it arrived, on the monotonic clock.
struct MA3ElapsedCue {
    std::optional<QString> info;
    std::chrono::steady_clock::time_point received;
    bool isStart = false;
    friend bool operator==(const MA3ElapsedCue& a, const MA3ElapsedCue& b) {
        return a.info == b.info && a.isStart == b.isStart;
    }
};

// A change of running cue: which cue ran before, where, and when it ended.
struct MA3CueTransition {
    MA3ElapsedCue previousCue;
    std::int64_t previousDataPoolNumber = 0;
    std::int64_t previousSequenceNumber = 0;
    std::chrono::steady_clock::time_point transitionedAt;
};

// The cue info "Sequence name;cue number cue label" in its parts.
struct MA3CueInfoParts {
    QString sequenceName;
    QString cueNumber;
    QString cueLabel;
    friend bool operator==(const MA3CueInfoParts&, const MA3CueInfoParts&) = default;
    // None without a ";".
    static std::optional<MA3CueInfoParts> split(const QString& cueInfo);
};

// The state of one sequence as one message reports it, or as kept after
// merging every report.
struct MA3Sequence {
    std::int64_t dataPoolNumber = 0;
    std::int64_t number = 0;
    std::optional<QString> cueInfo;
    std::optional<QString> keyFunction;
    std::optional<MA3KeyStatus> keyStatus;
    std::optional<QString> faderFunction;
    std::optional<MA3FaderSource> faderSource;
    std::optional<double> faderPosition;
    std::optional<std::int64_t> rotaryKnobPosition;
    std::map<MA3SelectedMaster, double> values;

    friend bool operator==(const MA3Sequence&, const MA3Sequence&) = default;

    // s i (key), s i s (key and cue info), s i f / s i i (fader or knob),
    // s i f s / s i i s (the same with cue info): the count and the third
    // argument's type pick the shape; an argument of another type (or a float
    // that is not finite) leaves only its own field absent. Fader positions
    // are kept within 0...100 (the selected master's value as sent), knob
    // steps within -100...100. Arguments that fit no shape give the two
    // numbers alone.
    static MA3Sequence read(std::int64_t dataPool, std::int64_t number, const std::vector<OSCArgument>& arguments);
    // Folds a newer report in: what it carries replaces what is kept; a knob
    // step moves the kept value of the fader's master.
    void merge(const MA3Sequence& newer);
    // The key function "off" in any case, whatever the key did.
    bool isOff() const;
    // A stop (off), a start (a key down with cue info), or none.
    std::optional<MA3ElapsedCue> elapsedCue(std::chrono::steady_clock::time_point received) const;
    // The fader function as a selected master, when it names one.
    std::optional<MA3SelectedMaster> selectedMaster() const;
};

// Argument readers shared with the masters: none for another type.
namespace ma3args {
std::optional<std::string> text(const OSCArgument& argument);
std::optional<QString> optionalText(const OSCArgument& argument);
std::optional<std::int32_t> integer(const OSCArgument& argument);
// Only a finite float.
std::optional<float> finiteFloat(const OSCArgument& argument);
inline double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline std::int64_t clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace ma3args

} // namespace kestrin
