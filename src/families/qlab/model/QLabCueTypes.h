#pragma once

#include <QUuid>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The kinds of QLab cue, by the text QLab puts in a cue's "type".
enum class QLabCueType {
    cue, cueList, cart, group, audio, mic, video, camera, text, light, fade, network, midi, midiFile, timecode,
    start, stop, pause, load, reset, devamp, goTo, target, arm, disarm, wait, memo, script,
};

namespace QLabCueTypes {
inline constexpr std::size_t count = 28;
const std::array<QLabCueType, count>& allCases();
// The types the cue-type pickers offer: every one from audio on.
const std::vector<QLabCueType>& selectableCases();
std::string_view rawValue(QLabCueType type) noexcept;
// The code's own name of the kind, for debug text ("cueList", "midiFile").
std::string_view caseName(QLabCueType type) noexcept;
// Exact match only.
std::optional<QLabCueType> fromRaw(std::string_view raw) noexcept;
// The title is the raw text.
std::string_view title(QLabCueType type) noexcept;
// "QLab/<Name>"; cue, cue list and cart share "QLab/Cue".
std::string_view iconName(QLabCueType type) noexcept;
} // namespace QLabCueTypes

enum class QLabCueContinueMode : std::int64_t { noContinue = 0, autoContinue = 1, autoFollow = 2 };
std::optional<QLabCueContinueMode> qLabCueContinueModeFromRaw(std::int64_t raw) noexcept;

// A group cue's mode.
enum class QLabCueMode : std::int64_t {
    list = 0, startFirstAndEnter = 1, startFirst = 2, timeline = 3, startRandom = 4, cart = 5, playlist = 6,
};
std::optional<QLabCueMode> qLabCueModeFromRaw(std::int64_t raw) noexcept;

// How a cue is shown: running or paused with the elapsed shares of its
// pre-wait, action and post-wait; the latest started cue of its type (with
// when it started); stopped; or at a list's playhead. Times are on the
// steady clock, so a step of the wall clock never reorders starts.
struct QLabCueState {
    using Clock = std::chrono::steady_clock;
    enum class Case { running, paused, latest, stopped, playhead };

    Case kind = Case::stopped;
    double ratioPreWait = 0;
    double ratioDuration = 0;
    double ratioPostWait = 0;
    Clock::time_point received{};

    static QLabCueState running(double preWait, double duration, double postWait, Clock::time_point received) {
        return {Case::running, preWait, duration, postWait, received};
    }
    static QLabCueState paused(double preWait, double duration, double postWait) {
        return {Case::paused, preWait, duration, postWait, {}};
    }
    static QLabCueState latest(Clock::time_point received) { return {Case::latest, 0, 0, 0, received}; }
    static QLabCueState stopped() { return {}; }
    static QLabCueState playhead() { return {Case::playhead, 0, 0, 0, {}}; }

    // Same case and payload; floats compare numerically, so a NaN never matches.
    friend bool operator==(const QLabCueState& a, const QLabCueState& b) noexcept;
};

std::string_view caseName(QLabCueState::Case kind) noexcept;
// The case name with its payload in parentheses, for logs:
// "running(0.5, 0.25, 0, 12.345)" (the three ratios, then the time in
// seconds of the steady clock), "latest(12.345)", "stopped".
std::string description(const QLabCueState& state);

// A cue QLab reported as started.
struct QLabCueEvent {
    QUuid cueId;
};

} // namespace kestrin
