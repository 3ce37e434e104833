#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// One timecode position, whatever its source (MIDI timecode, an ETC Response
// gateway, linear timecode read from audio), with the texts every consumer
// shows of it. fractions is the position inside the second in seconds:
// frames (plus subframes / 100) over the rate's frames per second.
struct TimecodeMessage {
    std::uint8_t h = 0;
    std::uint8_t m = 0;
    std::uint8_t s = 0;
    std::uint8_t f = 0;
    // Hundredths of a frame, when the source carries them.
    std::optional<std::uint8_t> sf;
    TimecodeFrameRate frameRate = TimecodeFrameRate::invalid;
    double fractions = 0;
    // Set by the linear-timecode decoder on a frame it made up or mended.
    bool errorCorrected = false;

    // Two digits at least: 05, 23, 123.
    QString hoursText() const;
    QString minutesText() const;
    QString secondsText() const;
    QString framesText() const;
    // fractions to two decimals without leading zeros: .50, .00, 1.25.
    QString fractionsDecimalText() const;
    // "(.50s)".
    QString fractionsText() const;
};

// The position of a MIDI timecode.
TimecodeMessage timecodeMessage(const MIDITimecode& timecode);

// SMPTE timecode from an ETC Response gateway. Equal when hours, minutes,
// seconds, frames and rate are, as a repeat is judged.
struct ResponseSMPTETimecodeMessage : TimecodeMessage {
    friend bool operator==(const ResponseSMPTETimecodeMessage& a, const ResponseSMPTETimecodeMessage& b) {
        return a.h == b.h && a.m == b.m && a.s == b.s && a.f == b.f && a.frameRate == b.frameRate;
    }
};

// Linear timecode decoded from audio. Equal only when every member is.
struct LinearTimecodeMessage : TimecodeMessage {
    friend bool operator==(const LinearTimecodeMessage& a, const LinearTimecodeMessage& b) {
        return a.h == b.h && a.m == b.m && a.s == b.s && a.f == b.f && a.sf == b.sf && a.frameRate == b.frameRate &&
               a.fractions == b.fractions && a.errorCorrected == b.errorCorrected;
    }
};

} // namespace kestrin
