#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace kestrin {

// What a remote action does; the raw values are stored.
enum class ActionsTarget {
    startRecord = 1,
    stopRecord = 2,
    toggleRecord = 3,
    takeSnapshot = 4,
    showNumberPlus = 101,
    showNumberMinus = 102,
    showNumberReset = 103,
    systemQuit = 201,
    systemShutdown = 202,
};

std::optional<ActionsTarget> actionsTargetFromRaw(int raw);
// The name a MIDI map stores for the target ("startRecording", "snapshot", ...).
std::optional<ActionsTarget> actionsTargetNamed(std::string_view name);
const char* labelKey(ActionsTarget target);
// The line the MIDI actions log when they run the target.
const char* logText(ActionsTarget target);
// Quit and shut-down: taken only from a source that enables them.
bool isSystemTarget(ActionsTarget target);

} // namespace kestrin
