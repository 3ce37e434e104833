#pragma once

#include "models/network/midi/MSCCommand.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrin {

// The two-bit rate code of MIDI timecode; invalid stands for any other code.
enum class TimecodeFrameRate : std::int8_t { fps24 = 0, fps25 = 1, df30 = 2, nd30 = 3, invalid = -1 };

std::optional<TimecodeFrameRate> timecodeFrameRateFromRaw(int raw);
// The divisor of fractions: 1 for invalid.
double framesPerSecond(TimecodeFrameRate rate);
// Whole frames in one second of the rate (30 for both 30 rates, 0 for invalid).
int wholeFramesPerSecond(TimecodeFrameRate rate);

// One MIDI timecode position. Equal when hours, minutes, seconds, frames and
// rate are; device id, subframes and fractions take no part.
struct MIDITimecode {
    static constexpr std::uint8_t allCallDeviceId = 0x7F;
    std::uint8_t deviceId = allCallDeviceId;
    std::uint8_t h = 0;
    std::uint8_t m = 0;
    std::uint8_t s = 0;
    std::uint8_t f = 0;
    std::optional<std::uint8_t> sf;
    TimecodeFrameRate frameRate = TimecodeFrameRate::invalid;
    double fractions = 0;
    bool errorCorrected = false;

    friend bool operator==(const MIDITimecode& a, const MIDITimecode& b) {
        return a.h == b.h && a.m == b.m && a.s == b.s && a.f == b.f && a.frameRate == b.frameRate;
    }
};

// A MIDI Show Control message read from its System Exclusive bytes.
struct MIDIShowControl {
    std::uint8_t deviceId = 0x7F;
    std::uint8_t commandFormat = 0x7F;
    MSCCommand command = MSCCommand::go;
    // The bytes after the command without the closing F7; none when the
    // command came alone.
    std::optional<std::vector<std::uint8_t>> data;
    friend bool operator==(const MIDIShowControl&, const MIDIShowControl&) = default;
};

// What the MIDI readers refused, for every reader in the process. A message
// is truncated when it ends before its fields do (or lacks its closing F7),
// oversized when it is longer than any message the readers take.
struct MIDIDecodeDrops {
    std::atomic<std::uint64_t> truncated{0};
    std::atomic<std::uint64_t> oversized{0};
};
MIDIDecodeDrops& midiDecodeDrops();

namespace midi {

inline constexpr std::uint8_t sysExStart = 0xF0;
inline constexpr std::uint8_t sysExEnd = 0xF7;
inline constexpr std::uint8_t universalRealTime = 0x7F;
inline constexpr std::uint8_t timecodeSubId = 0x01;
inline constexpr std::uint8_t fullFrameSubId = 0x01;
inline constexpr std::uint8_t showControlSubId = 0x02;
inline constexpr std::uint8_t quarterFrameStatus = 0xF1;
// No MSC or timecode message the readers take is longer; a cue number, list
// and path of the standard fit well inside.
inline constexpr std::size_t maximumSysExSize = 256;

enum class Kind { quarterFrame, fullFrame, showControl, other };
// What a whole received message is, from its first bytes only.
Kind classify(std::span<const std::uint8_t> message);

// F0 7F <device> 02 <format> <command> [data...] F7, as a MIDI input
// delivers it. A device byte of 0-127, a listed format (FF included) and a
// command byte of the standard are needed; a bare command (7 bytes) has no
// data.
// Truncated and oversized messages are refused and counted.
std::optional<MIDIShowControl> readShowControl(std::span<const std::uint8_t> message);
// The same message carried whole in another packet (a gateway's or a
// console's datagram): at least one byte after the command, so 8 bytes or
// more; a bare command is refused as cut short. Here a device byte FF is
// the no-filter id (all), 80-FE stay refused, and a command byte FE is
// none.
std::optional<MIDIShowControl> readShowControlData(std::span<const std::uint8_t> message);
// F0 7F <device> 01 01 hr mn sc fr F7; hours in the low five bits of hr,
// rate code in bits 5 and 6. Refused messages are counted as above.
std::optional<MIDITimecode> readFullFrame(std::span<const std::uint8_t> message);
// The data byte of F1 dd; none for anything else (counted when an F1 lacks it).
std::optional<std::uint8_t> readQuarterFrame(std::span<const std::uint8_t> message);

// The cue number at the start of the data (up to the first 00): none when
// the command carries none or the field is empty; refused (returns false)
// when it holds anything but ASCII digits and ".".
bool readCueNumber(const MIDIShowControl& message, std::optional<QString>& cue);

} // namespace midi
} // namespace kestrin
