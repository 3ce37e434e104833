/*
 * Translates MIDI Show Control commands between stored or received bytes, enumeration values and
 * picker texts. The enumeration order carries the mapping: two runs of consecutive bytes start at
 * go and goJamClock, and both directions are plain offsets from these two anchors. The text table
 * and the picker sections lean on the same order, so inserting or moving an enumerator shifts
 * bytes and labels with it. The values all and none lie outside both runs and are handled before
 * an offset is taken.
 */
#include "models/network/midi/MSCCommand.h"

#include "foundation/LocalizedStringResource.h"

#include <QString>

namespace kestrin {

namespace {
// Labels stand in the order of the data fields. fieldLabels hands out spans over these arrays,
// which stay valid because the arrays are static.
constexpr const char* cueFields[] = {"Q #: ", "Q List: ", "Q Path: "};
constexpr const char* timedGoFields[] = {"Time: ", "Q #: ", "Q List: ", "Q Path: "};
constexpr const char* setFields[] = {"Ctrl #: ", "Ctrl Value: ", "Time: "};
constexpr const char* fireFields[] = {"Macro: "};
constexpr const char* cueListFields[] = {"Q List: "};
constexpr const char* setClockFields[] = {"Time: ", "Q List: "};
constexpr const char* cuePathFields[] = {"Q Path: "};
} // namespace

std::optional<MSCCommand> mscCommandForByte(std::uint8_t byte) {
    // In the order of the enumeration from go and from goJamClock.
    if (byte >= 0x01 && byte <= 0x0B)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::go) + (byte - 0x01));
    // For example 0x1B lies 11 past 0x10 and gives the eleventh command after goJamClock,
    // openCueList.
    if (byte >= 0x10 && byte <= 0x1E)
        return static_cast<MSCCommand>(static_cast<int>(MSCCommand::goJamClock) + (byte - 0x10));
    // The gap 0x0C-0x0F ends here, and so do FE and FF, which only mscCommandFromRaw accepts.
    return std::nullopt;
}

bool isMSCCommandFormat(std::uint8_t raw) {
    struct Range {
        std::uint8_t first, last;
    };
    // Both ends are inclusive: 0x06 passes, while 0x00 and 0x07 fall between ranges and are
    // refused.
    constexpr Range ranges[] = {{0x01, 0x06}, {0x10, 0x18}, {0x20, 0x2A}, {0x30, 0x38},
                                {0x40, 0x45}, {0x50, 0x58}, {0x60, 0x64}, {0x7F, 0x7F}, {0xFF, 0xFF}};
    for (const auto& range : ranges)
        if (raw >= range.first && raw <= range.last) return true;
    return false;
}

std::uint8_t mscCommandRaw(MSCCommand command) {
    // These two precede go in the enumeration and belong to neither run, so they must leave before
    // the offsets below.
    switch (command) {
    case MSCCommand::all:
        return 0xFF;
    case MSCCommand::none:
        return 0xFE;
    default:
        break;
    }
    const int offset = static_cast<int>(command);
    // The inverse of mscCommandForByte: timedGo is 3 past go, so 0x01 + 3 gives 0x04.
    if (command < MSCCommand::goJamClock) return static_cast<std::uint8_t>(0x01 + offset - static_cast<int>(MSCCommand::go));
    return static_cast<std::uint8_t>(0x10 + offset - static_cast<int>(MSCCommand::goJamClock));
}

std::optional<MSCCommand> mscCommandFromRaw(std::uint8_t raw) {
    if (raw == 0xFF) return MSCCommand::all;
    if (raw == 0xFE) return MSCCommand::none;
    return mscCommandForByte(raw);
}

// readCueNumber parses the data only for these commands, and fieldLabels gives them the three cue
// labels, so a change here alters both.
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

std::span<const char* const> fieldLabels(MSCCommand command) {
    if (carriesCueNumber(command)) return cueFields;
    // Without a default label, a compiler that checks enumeration switches can point out a new
    // command that has no case.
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
    // Only a value outside the enumeration arrives here, since the cue-number commands returned
    // before the switch.
    return {};
}

namespace {
// Indexed by distance from go, so it needs one text per command in enumeration order: setClock is
// 19 past go and reads entry 19.
constexpr const char* commandTexts[] = {"GO",          "STOP",          "RESUME",        "TIMED_GO",     "LOAD",
                                        "SET",         "FIRE",          "ALL_OFF",       "RESTORE",      "RESET",
                                        "GO_OFF",      "GO/JAM_CLOCK",  "STANDBY_+",     "STANDBY_-",    "SEQUENCE_+",
                                        "SEQUENCE_-",  "START_CLOCK",   "STOP_CLOCK",    "ZERO_CLOCK",   "SET_CLOCK",
                                        "MTC_CHASE_ON", "MTC_CHASE_OFF", "OPEN_CUE_LIST", "CLOSE_CUE_LIST",
                                        "OPEN_CUE_PATH", "CLOSE_CUE_PATH"};

// Puts first alone in front, then splits the commands at raw byte 0x10: go to goOff are low,
// goJamClock and later are high.
std::vector<std::vector<MSCCommand>> sectionsAfter(MSCCommand first) {
    std::vector<MSCCommand> low;
    std::vector<MSCCommand> high;
    for (const MSCCommand command : MSCCommands::allCases()) {
        // Both filter values are skipped, so each picker offers only the one passed as first.
        if (command == MSCCommand::all || command == MSCCommand::none) continue;
        (mscCommandRaw(command) < 0x10 ? low : high).push_back(command);
    }
    return {{first}, low, high};
}
} // namespace

QString mscCommandLabel(MSCCommand command) {
    if (command == MSCCommand::all) return localized("COMMON_MSC_NO_FILTER");
    if (command == MSCCommand::none) return localized("COMMON_MSC_COMMAND_NONE");
    return QString::fromLatin1(commandTexts[static_cast<int>(command) - static_cast<int>(MSCCommand::go)]);
}

const std::vector<MSCCommand>& MSCCommands::allCases() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<MSCCommand> cases = [] {
        std::vector<MSCCommand> list;
        // Needs consecutive enumerator values with closeCuePath last; a command added after it
        // would be left out.
        for (int i = static_cast<int>(MSCCommand::all); i <= static_cast<int>(MSCCommand::closeCuePath); ++i)
            list.push_back(static_cast<MSCCommand>(i));
        return list;
    }();
    return cases;
}

const std::vector<std::vector<MSCCommand>>& MSCCommands::filterSections() {
    static const auto sections = sectionsAfter(MSCCommand::all);
    return sections;
}

const std::vector<std::vector<MSCCommand>>& MSCCommands::actionSections() {
    static const auto sections = sectionsAfter(MSCCommand::none);
    return sections;
}

} // namespace kestrin
