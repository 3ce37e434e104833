#include "families/qlab/model/QLabCueTypes.h"

#include <fmt/format.h>

namespace kestrin {

namespace {
struct TypeEntry {
    QLabCueType type;
    std::string_view raw;
    std::string_view icon;
};

constexpr std::array<TypeEntry, QLabCueTypes::count> typeTable{{
    {QLabCueType::cue, "Cue", "QLab/Cue"},
    {QLabCueType::cueList, "Cue List", "QLab/Cue"},
    {QLabCueType::cart, "Cart", "QLab/Cue"},
    {QLabCueType::group, "Group", "QLab/Group"},
    {QLabCueType::audio, "Audio", "QLab/Audio"},
    {QLabCueType::mic, "Mic", "QLab/Mic"},
    {QLabCueType::video, "Video", "QLab/Video"},
    {QLabCueType::camera, "Camera", "QLab/Camera"},
    {QLabCueType::text, "Text", "QLab/Text"},
    {QLabCueType::light, "Light", "QLab/Light"},
    {QLabCueType::fade, "Fade", "QLab/Fade"},
    {QLabCueType::network, "Network", "QLab/Network"},
    {QLabCueType::midi, "MIDI", "QLab/MIDI"},
    {QLabCueType::midiFile, "MIDI File", "QLab/MIDIFile"},
    {QLabCueType::timecode, "Timecode", "QLab/Timecode"},
    {QLabCueType::start, "Start", "QLab/Start"},
    {QLabCueType::stop, "Stop", "QLab/Stop"},
    {QLabCueType::pause, "Pause", "QLab/Pause"},
    {QLabCueType::load, "Load", "QLab/Load"},
    {QLabCueType::reset, "Reset", "QLab/Reset"},
    {QLabCueType::devamp, "Devamp", "QLab/Devamp"},
    {QLabCueType::goTo, "GoTo", "QLab/GoTo"},
    {QLabCueType::target, "Target", "QLab/Target"},
    {QLabCueType::arm, "Arm", "QLab/Arm"},
    {QLabCueType::disarm, "Disarm", "QLab/Disarm"},
    {QLabCueType::wait, "Wait", "QLab/Wait"},
    {QLabCueType::memo, "Memo", "QLab/Memo"},
    {QLabCueType::script, "Script", "QLab/Script"},
}};
} // namespace

const std::array<QLabCueType, QLabCueTypes::count>& QLabCueTypes::allCases() {
    static const auto cases = [] {
        std::array<QLabCueType, count> out{};
        for (std::size_t i = 0; i < count; ++i) out[i] = typeTable[i].type;
        return out;
    }();
    return cases;
}

const std::vector<QLabCueType>& QLabCueTypes::selectableCases() {
    static const std::vector<QLabCueType> cases(allCases().begin() + 4, allCases().end());
    return cases;
}

std::string_view QLabCueTypes::rawValue(QLabCueType type) noexcept { return typeTable[static_cast<std::size_t>(type)].raw; }

std::optional<QLabCueType> QLabCueTypes::fromRaw(std::string_view raw) noexcept {
    for (const auto& entry : typeTable)
        if (entry.raw == raw) return entry.type;
    return std::nullopt;
}

std::string_view QLabCueTypes::title(QLabCueType type) noexcept { return rawValue(type); }

std::string_view QLabCueTypes::iconName(QLabCueType type) noexcept { return typeTable[static_cast<std::size_t>(type)].icon; }

std::optional<QLabCueContinueMode> qLabCueContinueModeFromRaw(std::int64_t raw) noexcept {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<QLabCueContinueMode>(raw);
}

std::optional<QLabCueMode> qLabCueModeFromRaw(std::int64_t raw) noexcept {
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<QLabCueMode>(raw);
}

bool operator==(const QLabCueState& a, const QLabCueState& b) noexcept {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case QLabCueState::Case::running:
        return a.ratioPreWait == b.ratioPreWait && a.ratioDuration == b.ratioDuration &&
               a.ratioPostWait == b.ratioPostWait && a.received == b.received;
    case QLabCueState::Case::paused:
        return a.ratioPreWait == b.ratioPreWait && a.ratioDuration == b.ratioDuration &&
               a.ratioPostWait == b.ratioPostWait;
    case QLabCueState::Case::latest:
        return a.received == b.received;
    case QLabCueState::Case::stopped:
    case QLabCueState::Case::playhead:
        return true;
    }
    return false;
}

std::string_view caseName(QLabCueState::Case kind) noexcept {
    switch (kind) {
    case QLabCueState::Case::running: return "running";
    case QLabCueState::Case::paused: return "paused";
    case QLabCueState::Case::latest: return "latest";
    case QLabCueState::Case::stopped: return "stopped";
    case QLabCueState::Case::playhead: return "playhead";
    }
    return "stopped";
}

std::string description(const QLabCueState& state) {
    const auto seconds = std::chrono::duration<double>(state.received.time_since_epoch()).count();
    switch (state.kind) {
    case QLabCueState::Case::running:
        return fmt::format("running({}, {}, {}, {:.3f})", state.ratioPreWait, state.ratioDuration, state.ratioPostWait,
                           seconds);
    case QLabCueState::Case::paused:
        return fmt::format("paused({}, {}, {})", state.ratioPreWait, state.ratioDuration, state.ratioPostWait);
    case QLabCueState::Case::latest: return fmt::format("latest({:.3f})", seconds);
    case QLabCueState::Case::stopped:
    case QLabCueState::Case::playhead: break;
    }
    return std::string(caseName(state.kind));
}

} // namespace kestrin
