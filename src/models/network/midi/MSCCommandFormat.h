#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The command formats of MIDI Show Control: the standard's 55 device types
// with their codes, the all-types code 7F and our filter value FF, which is
// never received.
enum class MSCCommandFormat : std::uint8_t {
    all = 0xFF,
    allTypes = 0x7F,
    lightingGeneral = 0x01, movingLights, colorChangers, strobes, lasers, chasers,
    soundGeneral = 0x10, music, cdPlayers, epromPlayback, audioTapeMachines, intercoms, amplifiers,
    audioEffectsDevices, equalizers,
    machineryGeneral = 0x20, rigging, flys, lifts, turntables, trusses, robots, animation, floats, breakaways,
    barges,
    videoGeneral = 0x30, videoTapeMachines, videoCassetteMachines, videoDiscPlayers, videoSwitchers, videoEffects,
    videoCharacterGenerators, videoStillStores, videoMonitors,
    projectionGeneral = 0x40, filmProjectors, slideProjectors, videoProjectors, dissolvers, shutterControls,
    processControlGeneral = 0x50, hydraulicOil, h2O, co2, compressedAir, naturalGas, fog, smoke, crackedHaze,
    pyroGeneral = 0x60, fireworks, explosions, flame, smokePots,
};

namespace MSCCommandFormats {
// The 57 formats: all, allTypes, then the standard's in code order.
const std::vector<MSCCommandFormat>& allCases();
// Exactly the 57 codes.
std::optional<MSCCommandFormat> fromRaw(int raw);
inline std::uint8_t raw(MSCCommandFormat format) { return static_cast<std::uint8_t>(format); }
// "COMMON_MSC_COMMAND_FORMAT_" and the case name in upper snake case; the
// filter and all-types formats have their own keys.
const char* labelKey(MSCCommandFormat format);
QString label(MSCCommandFormat format);
// The filter picker: [all, allTypes], then one section per code range
// 01-0F, 10-1F, ... 60-6F.
const std::vector<std::vector<MSCCommandFormat>>& filterSections();
} // namespace MSCCommandFormats

} // namespace kestrin
