#include "models/actions/ActionsTarget.h"

#include <array>
#include <utility>

namespace kestrin {
namespace {

struct Entry {
    ActionsTarget target;
    const char* name;
    const char* labelKey;
    const char* logText;
};

constexpr std::array entries{
    Entry{ActionsTarget::startRecord, "startRecording", "ACTIONS_COMMON_MIDI_TARGET_START_RECORD", "Start recording"},
    Entry{ActionsTarget::stopRecord, "stopRecording", "ACTIONS_COMMON_MIDI_TARGET_STOP_RECORD", "Stop recording"},
    Entry{ActionsTarget::toggleRecord, "toggleRecording", "ACTIONS_COMMON_MIDI_TARGET_TOGGLE_RECORD",
          "Toggle recording"},
    Entry{ActionsTarget::takeSnapshot, "snapshot", "ACTIONS_COMMON_MIDI_TARGET_SNAPSHOT", "Take snapshot"},
    Entry{ActionsTarget::showNumberPlus, "showNumberPlus", "ACTIONS_COMMON_MIDI_TARGET_SHOW_NUMBER_PLUS",
          "Increment show number"},
    Entry{ActionsTarget::showNumberMinus, "showNumberMinus", "ACTIONS_COMMON_MIDI_TARGET_SHOW_NUMBER_MINUS",
          "Decrement show number"},
    Entry{ActionsTarget::showNumberReset, "showNumberReset", "ACTIONS_COMMON_MIDI_TARGET_SHOW_NUMBER_RESET",
          "Reset show number"},
    Entry{ActionsTarget::systemQuit, "quit", "ACTIONS_COMMON_MIDI_TARGET_QUIT", "Quit"},
    Entry{ActionsTarget::systemShutdown, "shutdown", "ACTIONS_COMMON_MIDI_TARGET_SHUTDOWN", "Shutdown"},
};

const Entry& entry(ActionsTarget target) {
    for (const auto& e : entries)
        if (e.target == target) return e;
    return entries.front();
}

} // namespace

std::optional<ActionsTarget> actionsTargetFromRaw(int raw) {
    for (const auto& e : entries)
        if (static_cast<int>(e.target) == raw) return e.target;
    return std::nullopt;
}

std::optional<ActionsTarget> actionsTargetNamed(std::string_view name) {
    for (const auto& e : entries)
        if (name == e.name) return e.target;
    return std::nullopt;
}

const char* labelKey(ActionsTarget target) { return entry(target).labelKey; }
const char* logText(ActionsTarget target) { return entry(target).logText; }

bool isSystemTarget(ActionsTarget target) {
    return target == ActionsTarget::systemQuit || target == ActionsTarget::systemShutdown;
}

} // namespace kestrin
