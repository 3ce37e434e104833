/*
 * Translates MIDI Show Control commands between message bytes, stored bytes and enumerators, and
 * gives the labels of their data fields. The byte conversions are arithmetic on the order of
 * MSCCommand, which holds two unbroken runs, one from go and one from goJamClock. Inserting or
 * moving an enumerator within a run therefore changes what messages and stored filters mean.
 */
#include "models/network/connections/midi/MSCCommand.h"

namespace kestrin {

namespace {
constexpr const char* cueFields[] = {"Q #: ", "Q List: ", "Q Path: "};
constexpr const char* timedGoFields[] = {"Time: ", "Q #: ", "Q List: ", "Q Path: "};
constexpr const char* setFields[] = {"Ctrl #: ", "Ctrl Value: ", "Time: "};
constexpr const char* fireFields[] = {"Macro: "};
constexpr const char* cueListFields[] = {"Q List: "};
constexpr const char* setClockFields[] = {"Time: ", "Q List: "};
constexpr const char* cuePathFields[] = {"Q Path: "};
} // namespace

// Byte 0x04 is three past 0x01 and gives the enumerator three past go, timedGo. Bytes in the gap
// from 0x0C to 0x0F, and those above 0x1E, give no command.
std::optional<MSCCommand> mscCommandForByte(std::uint8_t byte) {
    // In the order of the enumeration from go and from goJamClock.
    if (byte >= 0x01 && byte <= 0x0B)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::go) + (byte - 0x01));
    if (byte >= 0x10 && byte <= 0x1E)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::goJamClock) + (byte - 0x10));
    return std::nullopt;
}

bool isMSCCommandFormat(std::uint8_t raw) {
    struct Range {
        std::uint8_t first, last;
    };
    // Both ends are inclusive, and the gaps are refused: 0x18 is accepted, 0x19 is not. 0xFF is
    // here because a filter stores it for all formats.
    constexpr Range ranges[] = {{0x01, 0x06}, {0x10, 0x18}, {0x20, 0x2A}, {0x30, 0x38},
                                {0x40, 0x45}, {0x50, 0x58}, {0x60, 0x64}, {0x7F, 0x7F}, {0xFF, 0xFF}};
    for (const auto& range : ranges)
        if (raw >= range.first && raw <= range.last) return true;
    return false;
}

// The inverse of mscCommandFromRaw(). all and none stand before go and belong to neither run, so
// they are settled first; the arithmetic below would turn none into 0x00.
std::uint8_t mscCommandRaw(MSCCommand command) {
    switch (command) {
    case MSCCommand::all:
        return 0xFF;
    case MSCCommand::none:
        return 0xFE;
    default:
        break;
    }
    const int offset = static_cast<int>(command);
    // goJamClock splits the runs: goOff is ten past go and gives 0x0B, setClock is eight past
    // goJamClock and gives 0x18.
    if (command < MSCCommand::goJamClock) return static_cast<std::uint8_t>(0x01 + offset - static_cast<int>(MSCCommand::go));
    return static_cast<std::uint8_t>(0x10 + offset - static_cast<int>(MSCCommand::goJamClock));
}

// The two filter values are tested first because mscCommandForByte() knows only real commands and
// would refuse them.
std::optional<MSCCommand> mscCommandFromRaw(std::uint8_t raw) {
    if (raw == 0xFF) return MSCCommand::all;
    if (raw == 0xFE) return MSCCommand::none;
    return mscCommandForByte(raw);
}

// fieldLabels() gives these commands the plain cue labels. timedGo also has a cue number but is
// not listed, since its time comes first and it needs its own labels.
bool carriesCueNumber(MSCCommand command) {
    switch (command) {
    case MSCCommand::go:
    case MSCCommand::stop:
    case MSCCommand::resume:
    case MSCCommand::load:
    case MSCCommand::goOff:
    case MSCCommand::goJamClock:
        return true;
    default:
        return false;
    }
}

// The spans point at constant arrays with static lifetime, so callers may keep them. The switch
// names each enumerator and has no default, which lets a compiler warn when a new one is not
// handled.
std::span<const char* const> fieldLabels(MSCCommand command) {
    if (carriesCueNumber(command)) return cueFields;
    switch (command) {
    case MSCCommand::all:
    case MSCCommand::none:
    case MSCCommand::allOff:
    case MSCCommand::restore:
    case MSCCommand::reset:
        return {};
    case MSCCommand::go:
    case MSCCommand::stop:
    case MSCCommand::resume:
    case MSCCommand::load:
    case MSCCommand::goOff:
    case MSCCommand::goJamClock:
        break; // above
    case MSCCommand::timedGo:
        return timedGoFields;
    case MSCCommand::set:
        return setFields;
    case MSCCommand::fire:
        return fireFields;
    case MSCCommand::standbyPlus:
    case MSCCommand::standbyMinus:
    case MSCCommand::sequencePlus:
    case MSCCommand::sequenceMinus:
    case MSCCommand::startClock:
    case MSCCommand::stopClock:
    case MSCCommand::zeroClock:
    case MSCCommand::mtcChaseOn:
    case MSCCommand::mtcChaseOff:
    case MSCCommand::openCueList:
    case MSCCommand::closeCueList:
        return cueListFields;
    case MSCCommand::setClock:
        return setClockFields;
    case MSCCommand::openCuePath:
    case MSCCommand::closeCuePath:
        return cuePathFields;
    }
    return {};
}

} // namespace kestrin
