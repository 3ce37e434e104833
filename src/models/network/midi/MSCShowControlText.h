#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace kestrin {

// The localized label of a frame rate.
QString timecodeFrameRateLabel(TimecodeFrameRate rate);

// The text members every timecode position shares: each field as two
// digits at least, and the position inside the second.
namespace TimecodeTexts {
QString twoDigits(std::uint8_t value);
template <class T>
QString hoursText(const T& t) { return twoDigits(t.h); }
template <class T>
QString minutesText(const T& t) { return twoDigits(t.m); }
template <class T>
QString secondsText(const T& t) { return twoDigits(t.s); }
template <class T>
QString framesText(const T& t) { return twoDigits(t.f); }
// Two decimals without leading zeros: .50, .00, 1.25.
QString fractionsDecimalText(double fractions);
template <class T>
QString fractionsDecimalText(const T& t) { return fractionsDecimalText(t.fractions); }
// "(.50s)".
template <class T>
QString fractionsText(const T& t) { return QStringLiteral("(") + fractionsDecimalText(t.fractions) + QStringLiteral("s)"); }
} // namespace TimecodeTexts

// The five-byte MSC time hr mn sc fr sf at the start of the bytes; at least
// four are needed. The subframes are there only with the fifth byte.
std::optional<MIDITimecode> parseMSCTime(std::span<const std::uint8_t> bytes);

// An MSC time as the show-control widgets print it: "01:02:03.04/05 25 fps"
// (the subframes only when present).
QString mscTimeText(const MIDITimecode& time);

// The data of a message as the show-control widgets print it: in hex, or
// read by the command (times, control numbers, a macro, or ASCII fields
// split at 00), with each field's context label when asked for.
QString formattedData(const MIDIShowControl& message, bool hex, bool contextLabels);

} // namespace kestrin
