#include "models/network/midi/MIDIMessages.h"

#include "models/network/midi/MSCDeviceID.h"

namespace kestrin {

std::optional<TimecodeFrameRate> timecodeFrameRateFromRaw(int raw) {
    if (raw < -1 || raw > 3) return std::nullopt;
    return static_cast<TimecodeFrameRate>(raw);
}

double framesPerSecond(TimecodeFrameRate rate) {
    switch (rate) {
    case TimecodeFrameRate::fps24: return 24.0;
    case TimecodeFrameRate::fps25: return 25.0;
    case TimecodeFrameRate::df30: return 29.97;
    case TimecodeFrameRate::nd30: return 30.0;
    case TimecodeFrameRate::invalid: break;
    }
    return 1.0;
}

int wholeFramesPerSecond(TimecodeFrameRate rate) {
    switch (rate) {
    case TimecodeFrameRate::fps24: return 24;
    case TimecodeFrameRate::fps25: return 25;
    case TimecodeFrameRate::df30:
    case TimecodeFrameRate::nd30: return 30;
    case TimecodeFrameRate::invalid: break;
    }
    return 0;
}

MIDIDecodeDrops& midiDecodeDrops() {
    static MIDIDecodeDrops drops;
    return drops;
}

namespace midi {
namespace {

void countTruncated() { midiDecodeDrops().truncated.fetch_add(1, std::memory_order_relaxed); }
void countOversized() { midiDecodeDrops().oversized.fetch_add(1, std::memory_order_relaxed); }

// A universal real-time SysEx of the sub-id: its length checked against the
// fields it must hold and the closing byte. False (counted) when refused.
bool checkedSysEx(std::span<const std::uint8_t> m, std::size_t minimum) {
    if (m.size() > maximumSysExSize) {
        countOversized();
        return false;
    }
    if (m.size() < minimum || m.back() != sysExEnd) {
        countTruncated();
        return false;
    }
    return true;
}

} // namespace

Kind classify(std::span<const std::uint8_t> m) {
    if (m.empty()) return Kind::other;
    if (m[0] == quarterFrameStatus) return Kind::quarterFrame;
    if (m[0] != sysExStart || m.size() < 4 || m[1] != universalRealTime) return Kind::other;
    if (m[3] == showControlSubId) return Kind::showControl;
    if (m[3] == timecodeSubId && m.size() >= 5 && m[4] == fullFrameSubId) return Kind::fullFrame;
    return Kind::other;
}

namespace {

// inPacket: a message carried in a packet, where a device byte FF (no
// filter) and the no-command byte FE are read as such.
std::optional<MIDIShowControl> readShowControlMessage(std::span<const std::uint8_t> m, bool inPacket) {
    if (classify(m) != Kind::showControl) return std::nullopt;
    if (!checkedSysEx(m, 7)) return std::nullopt;
    if (m[2] > 0x7F && !(inPacket && m[2] == MSCDeviceID::allRaw)) return std::nullopt;
    if (!isMSCCommandFormat(m[4])) return std::nullopt;
    // FF stays refused: no received command may stand for every command, or
    // a map stored with it would fire on it.
    const auto command = inPacket && m[5] == mscCommandRaw(MSCCommand::none) ? std::optional(MSCCommand::none)
                                                                             : mscCommandForByte(m[5]);
    if (!command) return std::nullopt;
    MIDIShowControl message;
    message.deviceId = m[2];
    message.commandFormat = m[4];
    message.command = *command;
    if (m.size() > 7) message.data.emplace(m.begin() + 6, m.end() - 1);
    return message;
}

} // namespace

std::optional<MIDIShowControl> readShowControl(std::span<const std::uint8_t> m) {
    return readShowControlMessage(m, false);
}

std::optional<MIDIShowControl> readShowControlData(std::span<const std::uint8_t> m) {
    if (classify(m) != Kind::showControl) return std::nullopt;
    // Only a MIDI input delivers a bare command; a message carried in a
    // packet holds at least one byte after it.
    if (!checkedSysEx(m, 8)) return std::nullopt;
    return readShowControlMessage(m, true);
}

std::optional<MIDITimecode> readFullFrame(std::span<const std::uint8_t> m) {
    if (classify(m) != Kind::fullFrame) return std::nullopt;
    if (!checkedSysEx(m, 10)) return std::nullopt;
    if (m[2] > 0x7F) return std::nullopt;
    MIDITimecode timecode;
    timecode.deviceId = m[2];
    timecode.h = m[5] & 0x1F;
    timecode.frameRate = *timecodeFrameRateFromRaw((m[5] >> 5) & 0x03);
    timecode.m = m[6];
    timecode.s = m[7];
    timecode.f = m[8];
    timecode.fractions = timecode.f / framesPerSecond(timecode.frameRate);
    return timecode;
}

std::optional<std::uint8_t> readQuarterFrame(std::span<const std::uint8_t> m) {
    if (m.empty() || m[0] != quarterFrameStatus) return std::nullopt;
    if (m.size() < 2) {
        countTruncated();
        return std::nullopt;
    }
    if (m.size() > 2) {
        countOversized();
        return std::nullopt;
    }
    return m[1];
}

bool readCueNumber(const MIDIShowControl& message, std::optional<QString>& cue) {
    cue.reset();
    if (!carriesCueNumber(message.command) || !message.data) return true;
    QString text;
    for (const std::uint8_t byte : *message.data) {
        if (byte == 0x00) break;
        const char c = static_cast<char>(byte);
        // Cue numbers are ASCII digits and decimal points only.
        if ((c < '0' || c > '9') && c != '.') return false;
        text.append(QLatin1Char(c));
    }
    if (!text.isEmpty()) cue = text;
    return true;
}

} // namespace midi
} // namespace kestrin
