#include "models/network/timecode/TimecodeMessage.h"

#include "models/network/midi/MSCShowControlText.h"

namespace kestrin {

// One set of texts for every kind of position.
QString TimecodeMessage::hoursText() const { return TimecodeTexts::hoursText(*this); }
QString TimecodeMessage::minutesText() const { return TimecodeTexts::minutesText(*this); }
QString TimecodeMessage::secondsText() const { return TimecodeTexts::secondsText(*this); }
QString TimecodeMessage::framesText() const { return TimecodeTexts::framesText(*this); }
QString TimecodeMessage::fractionsDecimalText() const { return TimecodeTexts::fractionsDecimalText(*this); }
QString TimecodeMessage::fractionsText() const { return TimecodeTexts::fractionsText(*this); }

TimecodeMessage timecodeMessage(const MIDITimecode& timecode) {
    return {timecode.h,         timecode.m,         timecode.s,        timecode.f,
            timecode.sf,        timecode.frameRate, timecode.fractions, timecode.errorCorrected};
}

} // namespace kestrin
