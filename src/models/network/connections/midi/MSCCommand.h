#pragma once

#include <span>

namespace kestrin {

// MIDI Show Control commands, with "all" and "none" as filter values.
enum class MSCCommand {
    all,
    none,
    go,
    stop,
    resume,
    timedGo,
    load,
    set,
    fire,
    allOff,
    restore,
    reset,
    goOff,
    goJamClock,
    standbyPlus,
    standbyMinus,
    sequencePlus,
    sequenceMinus,
    startClock,
    stopClock,
    zeroClock,
    setClock,
    mtcChaseOn,
    mtcChaseOff,
    openCueList,
    closeCueList,
    openCuePath,
    closeCuePath,
};

// The labels written before each data field of the command when context
// labels are shown, in field order; empty for commands without fields.
std::span<const char* const> fieldLabels(MSCCommand command);

} // namespace kestrin
