/*
 * Ties each command format to its localization key in a single table and answers all lookups from
 * it. Listing the formats, checking a raw number, finding a label and building the picker sections
 * each walk that table in order, so a format without a row is missing from the lists and refused
 * by fromRaw. The table order is also the display order inside a section, while the numeric value
 * of a format decides which section it joins. The lists are built once, on first use, and then
 * shared by reference.
 */
#include "models/network/midi/MSCCommandFormat.h"

#include "foundation/LocalizedStringResource.h"

#include <array>
#include <utility>

namespace kestrin {

namespace {
using F = MSCCommandFormat;

// One table entry. Lookups stop at the first match, so a format should appear in one row only; a
// second row would also list it twice in allCases.
struct Row {
    MSCCommandFormat format;
    // A key for localized, not text to show.
    const char* key;
};

// Every format with its label key, in the order of the list of all cases.
const std::array<Row, 57> rows{{
    {F::all, "COMMON_MSC_NO_FILTER"},
    {F::allTypes, "COMMON_MSC_COMMAND_FORMAT_ALL"},
    {F::lightingGeneral, "COMMON_MSC_COMMAND_FORMAT_LIGHTING_GENERAL"},
    {F::movingLights, "COMMON_MSC_COMMAND_FORMAT_MOVING_LIGHTS"},
    {F::colorChangers, "COMMON_MSC_COMMAND_FORMAT_COLOR_CHANGERS"},
    {F::strobes, "COMMON_MSC_COMMAND_FORMAT_STROBES"},
    {F::lasers, "COMMON_MSC_COMMAND_FORMAT_LASERS"},
    {F::chasers, "COMMON_MSC_COMMAND_FORMAT_CHASERS"},
    {F::soundGeneral, "COMMON_MSC_COMMAND_FORMAT_SOUND_GENERAL"},
    {F::music, "COMMON_MSC_COMMAND_FORMAT_MUSIC"},
    {F::cdPlayers, "COMMON_MSC_COMMAND_FORMAT_CD_PLAYERS"},
    {F::epromPlayback, "COMMON_MSC_COMMAND_FORMAT_EPROM_PLAYBACK"},
    {F::audioTapeMachines, "COMMON_MSC_COMMAND_FORMAT_AUDIO_TAPE_MACHINES"},
    {F::intercoms, "COMMON_MSC_COMMAND_FORMAT_INTERCOMS"},
    {F::amplifiers, "COMMON_MSC_COMMAND_FORMAT_AMPLIFIERS"},
    {F::audioEffectsDevices, "COMMON_MSC_COMMAND_FORMAT_AUDIO_EFFECTS_DEVICES"},
    {F::equalizers, "COMMON_MSC_COMMAND_FORMAT_EQUALIZERS"},
    {F::machineryGeneral, "COMMON_MSC_COMMAND_FORMAT_MACHINERY_GENERAL"},
    {F::rigging, "COMMON_MSC_COMMAND_FORMAT_RIGGING"},
    {F::flys, "COMMON_MSC_COMMAND_FORMAT_FLYS"},
    {F::lifts, "COMMON_MSC_COMMAND_FORMAT_LIFTS"},
    {F::turntables, "COMMON_MSC_COMMAND_FORMAT_TURNTABLES"},
    {F::trusses, "COMMON_MSC_COMMAND_FORMAT_TRUSSES"},
    {F::robots, "COMMON_MSC_COMMAND_FORMAT_ROBOTS"},
    {F::animation, "COMMON_MSC_COMMAND_FORMAT_ANIMATION"},
    {F::floats, "COMMON_MSC_COMMAND_FORMAT_FLOATS"},
    {F::breakaways, "COMMON_MSC_COMMAND_FORMAT_BREAKAWAYS"},
    {F::barges, "COMMON_MSC_COMMAND_FORMAT_BARGES"},
    {F::videoGeneral, "COMMON_MSC_COMMAND_FORMAT_VIDEO_GENERAL"},
    {F::videoTapeMachines, "COMMON_MSC_COMMAND_FORMAT_VIDEO_TAPE_MACHINES"},
    {F::videoCassetteMachines, "COMMON_MSC_COMMAND_FORMAT_VIDEO_CASSETTE_MACHINES"},
    {F::videoDiscPlayers, "COMMON_MSC_COMMAND_FORMAT_VIDEO_DISC_PLAYERS"},
    {F::videoSwitchers, "COMMON_MSC_COMMAND_FORMAT_VIDEO_SWITCHERS"},
    {F::videoEffects, "COMMON_MSC_COMMAND_FORMAT_VIDEO_EFFECTS"},
    {F::videoCharacterGenerators, "COMMON_MSC_COMMAND_FORMAT_VIDEO_CHARACTER_GENERATORS"},
    {F::videoStillStores, "COMMON_MSC_COMMAND_FORMAT_VIDEO_STILL_STORES"},
    {F::videoMonitors, "COMMON_MSC_COMMAND_FORMAT_VIDEO_MONITORS"},
    {F::projectionGeneral, "COMMON_MSC_COMMAND_FORMAT_PROJECTION_GENERAL"},
    {F::filmProjectors, "COMMON_MSC_COMMAND_FORMAT_FILM_PROJECTORS"},
    {F::slideProjectors, "COMMON_MSC_COMMAND_FORMAT_SLIDE_PROJECTORS"},
    {F::videoProjectors, "COMMON_MSC_COMMAND_FORMAT_VIDEO_PROJECTORS"},
    {F::dissolvers, "COMMON_MSC_COMMAND_FORMAT_DISSOLVERS"},
    {F::shutterControls, "COMMON_MSC_COMMAND_FORMAT_SHUTTER_CONTROLS"},
    {F::processControlGeneral, "COMMON_MSC_COMMAND_FORMAT_PROCESS_CONTROL_GENERAL"},
    {F::hydraulicOil, "COMMON_MSC_COMMAND_FORMAT_HYDRAULIC_OIL"},
    {F::h2O, "COMMON_MSC_COMMAND_FORMAT_H2O"},
    {F::co2, "COMMON_MSC_COMMAND_FORMAT_CO2"},
    {F::compressedAir, "COMMON_MSC_COMMAND_FORMAT_COMPRESSED_AIR"},
    {F::naturalGas, "COMMON_MSC_COMMAND_FORMAT_NATURAL_GAS"},
    {F::fog, "COMMON_MSC_COMMAND_FORMAT_FOG"},
    {F::smoke, "COMMON_MSC_COMMAND_FORMAT_SMOKE"},
    {F::crackedHaze, "COMMON_MSC_COMMAND_FORMAT_CRACKED_HAZE"},
    {F::pyroGeneral, "COMMON_MSC_COMMAND_FORMAT_PYRO_GENERAL"},
    {F::fireworks, "COMMON_MSC_COMMAND_FORMAT_FIREWORKS"},
    {F::explosions, "COMMON_MSC_COMMAND_FORMAT_EXPLOSIONS"},
    {F::flame, "COMMON_MSC_COMMAND_FORMAT_FLAME"},
    {F::smokePots, "COMMON_MSC_COMMAND_FORMAT_SMOKE_POTS"},
}};
} // namespace

// The order is that of the table, not of the numeric codes: all and allTypes lead the list. The
// reference stays valid until the program ends.
const std::vector<MSCCommandFormat>& MSCCommandFormats::allCases() {
    static const std::vector<MSCCommandFormat> cases = [] {
        std::vector<MSCCommandFormat> list;
        for (const auto& row : rows) list.push_back(row.format);
        return list;
    }();
    return cases;
}

// Searching the table rather than casting means that a number no format has gives nullopt instead
// of an invalid enumeration value. The comparison is made as int, so a large number is not cut
// down to a byte that might match.
std::optional<MSCCommandFormat> MSCCommandFormats::fromRaw(int raw) {
    for (const auto& row : rows)
        if (static_cast<int>(row.format) == raw) return row.format;
    return std::nullopt;
}

const char* MSCCommandFormats::labelKey(MSCCommandFormat format) {
    for (const auto& row : rows)
        if (row.format == format) return row.key;
    // A format without a row gets the same key as all, so callers never receive a null pointer.
    return "COMMON_MSC_NO_FILTER";
}

// The text is not kept here; the key goes to localized anew on each call.
QString MSCCommandFormats::label(MSCCommandFormat format) { return localized(labelKey(format)); }

// Gives eight sections: the two general choices, then one for each block of sixteen codes from
// 0x00 to 0x60.
const std::vector<std::vector<MSCCommandFormat>>& MSCCommandFormats::filterSections() {
    static const std::vector<std::vector<MSCCommandFormat>> sections = [] {
        std::vector<std::vector<MSCCommandFormat>> list{{F::all, F::allTypes}};
        // Each pass covers sixteen codes: with range at 0x20 it takes 0x20 to 0x2F, so code 0x2A
        // lands there and 0x30 waits for the next pass. The last pass ends at 0x6F, so a format
        // coded higher would need a section of its own.
        for (int range = 0x00; range <= 0x60; range += 0x10) {
            std::vector<MSCCommandFormat> section;
            // The whole table is scanned on every pass, which keeps table order within a section
            // and lets rows of different blocks stand anywhere.
            for (const auto& row : rows) {
                const int code = static_cast<int>(row.format);
                if (code >= range && code < range + 0x10 && code != 0x7F) section.push_back(row.format);
            }
            // Pushed even when no row matched, so the position of a section always follows from
            // its block: block 0x10 is at index 2.
            list.push_back(std::move(section));
        }
        return list;
    }();
    return sections;
}

} // namespace kestrin
