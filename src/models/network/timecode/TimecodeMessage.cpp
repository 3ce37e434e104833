#include "models/network/timecode/TimecodeMessage.h"

#include <cstdio>

namespace kestrin {

namespace {
QString twoDigits(std::uint8_t value) { return QString::number(value).rightJustified(2, u'0'); }
} // namespace

QString TimecodeMessage::hoursText() const { return twoDigits(h); }
QString TimecodeMessage::minutesText() const { return twoDigits(m); }
QString TimecodeMessage::secondsText() const { return twoDigits(s); }
QString TimecodeMessage::framesText() const { return twoDigits(f); }

QString TimecodeMessage::fractionsDecimalText() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", fractions);
    QString text = QString::fromLatin1(buffer);
    qsizetype zeros = 0;
    while (zeros < text.size() && text[zeros] == u'0') ++zeros;
    return text.mid(zeros);
}

QString TimecodeMessage::fractionsText() const { return QStringLiteral("(") + fractionsDecimalText() + QStringLiteral("s)"); }

TimecodeMessage timecodeMessage(const MIDITimecode& timecode) {
    return {timecode.h,         timecode.m,         timecode.s,        timecode.f,
            timecode.sf,        timecode.frameRate, timecode.fractions, timecode.errorCorrected};
}

} // namespace kestrin
