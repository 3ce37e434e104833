#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QString;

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

// The command of a command byte (0x01-0x0B, 0x10-0x1E); none for others.
std::optional<MSCCommand> mscCommandForByte(std::uint8_t byte);

// The stored one-byte value: the command byte, FE for none, FF for all.
std::uint8_t mscCommandRaw(MSCCommand command);
// The command of a stored value; none for values no command has.
std::optional<MSCCommand> mscCommandFromRaw(std::uint8_t raw);

// Whether a stored or received command-format byte is one the standard
// lists (lighting 01-06, sound 10-18, machinery 20-2A, video 30-38,
// projection 40-45, process control 50-58, pyro 60-64), the all-types 7F or
// the filter value FF.
bool isMSCCommandFormat(std::uint8_t raw);

// Whether the command's data begins with a cue number (then a cue list and
// a cue path). The one place that knows it: decoders, maps and labels ask.
bool carriesCueNumber(MSCCommand command);

// The labels written before each data field of the command when context
// labels are shown, in field order; empty for commands without fields.
std::span<const char* const> fieldLabels(MSCCommand command);

// The picker text: the upper-case command text, or the localized filter and
// no-command texts.
QString mscCommandLabel(MSCCommand command);

namespace MSCCommands {
// The 28 commands in enumeration order.
const std::vector<MSCCommand>& allCases();
// Picker sections: [all] or [none], then the commands 01-0F, then 10-7F.
const std::vector<std::vector<MSCCommand>>& filterSections();
const std::vector<std::vector<MSCCommand>>& actionSections();
} // namespace MSCCommands

} // namespace kestrin
