#include "families/qlab/model/QLabCueTypes.h"

#include <fmt/format.h>

namespace kestrin {

namespace {
struct TypeEntry {
    QLabCueType type;
    std::string_view raw;
    std::string_view icon;
    std::string_view caseName;
};

constexpr std::array<TypeEntry, QLabCueTypes::count> typeTable{{
    {QLabCueType::cue, "Cue", "QLab/Cue", "cue"},
    {QLabCueType::cueList, "Cue List", "QLab/Cue", "cueList"},
    {QLabCueType::cart, "Cart", "QLab/Cue", "cart"},
    {QLabCueType::group, "Group", "QLab/Group", "group"},
    {QLabCueType::audio, "Audio", "QLab/Audio", "audio"},
    {QLabCueType::mic, "Mic", "QLab/Mic", "mic"},
    {QLabCueType::video, "Video", "QLab/Video", "video"},
    {QLabCueType::camera, "Camera", "QLab/Camera", "camera"},
    {QLabCueType::text, "Text", "QLab/Text", "text"},
    {QLabCueType::light, "Light", "QLab/Light", "light"},
    {QLabCueType::fade, "Fade", "QLab/Fade", "fade"},
    {QLabCueType::network, "Network", "QLab/Network", "network"},
    {QLabCueType::midi, "MIDI", "QLab/MIDI", "midi"},
    {QLabCueType::midiFile, "MIDI File", "QLab/MIDIFile", "midiFile"},
    {QLabCueType::timecode, "Timecode", "QLab/Timecode", "timecode"},
    {QLabCueType::start, "Start", "QLab/Start", "start"},
    {QLabCueType::stop, "Stop", "QLab/Stop", "stop"},
    {QLabCueType::pause, "Pause", "QLab/Pause", "pause"},
    {QLabCueType::load, "Load", "QLab/Load", "load"},
    {QLabCueType::reset, "Reset", "QLab/Reset", "reset"},
    {QLabCueType::devamp, "Devamp", "QLab/Devamp", "devamp"},
    {QLabCueType::goTo, "GoTo", "QLab/GoTo", "goTo"},
    {QLabCueType::target, "Target", "QLab/Target", "target"},
    {QLabCueType::arm, "Arm", "QLab/Arm", "arm"},
    {QLabCueType::disarm, "Disarm", "QLab/Disarm", "disarm"},
    {QLabCueType::wait, "Wait", "QLab/Wait", "wait"},
    {QLabCueType::memo, "Memo", "QLab/Memo", "memo"},
    {QLabCueType::script, "Script", "QLab/Script", "script"},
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

std::string_view QLabCueTypes::caseName(QLabCueType type) noexcept {
    return typeTable[static_cast<std::size_t>(type)].caseName;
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
