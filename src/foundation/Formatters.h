#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace kestrin {

// Every formatter here is a pure function or an immutable value: any thread.

// "-" for a negative value, then zeros up to the width (the minus counts toward
// it), then the digits of the absolute value. Wider texts get no zeros.
QString zeroPadded(int width, std::int64_t value);

// Elapsed-time texts of a duration in seconds. A negative duration gets one
// leading minus followed by the parts of its absolute value ("-1:05"). A
// duration that is not finite gives the form with dashes ("--:--").
namespace TimeInterval {
// The parts of a finite duration, each computed in floating point and cut
// towards zero: hours fmod(x / 3600, 3600), minutes of the hour fmod(x / 60, 60),
// seconds of the minute fmod(x, 60), hundredths fmod(x * 100, 100). The
// hundredths are those of the double x * 100, so 0.29 s (28.999... hundredths)
// has 28. A negative duration gives negative parts.
struct Parts {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t hundredths = 0;
};
Parts parts(double seconds);

QString secondsHundredthsText(double seconds);              // SS.hh
QString minutesSecondsText(double seconds);                 // MM:SS
QString minutesSecondsHundredthsText(double seconds);       // MM:SS.hh
QString hoursMinutesSecondsText(double seconds);            // HH:MM:SS
QString hoursMinutesSecondsHundredthsText(double seconds);  // HH:MM:SS.hh
QString uptimeText(double seconds);                         // DD day HH hour MM min
} // namespace TimeInterval

// Fixed date texts for file names and metadata: never localized, Gregorian.
namespace Date {
QString fileNameTimestamp(const QDateTime& date, const QTimeZone& zone);  // yyyy-MM-dd HH-mm-ss.SSS
QString exifDateTimeText(const QDateTime& date, const QTimeZone& zone);   // yyyy:MM:dd HH:mm:ss
QString exifSubsecondText(const QDateTime& date, const QTimeZone& zone);  // SSS
QString exifTimeZoneOffsetText(const QDateTime& date, const QTimeZone& zone); // +HH:MM / -HH:MM
} // namespace Date

namespace DateFormatter {
// "yyyy-MM-dd HH-mm-ss" in the given zone, by default the system's current one.
QString fileNameDateTime(const QDateTime& date, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "HH:mm:ss.SSS" in the given zone, by default the system's current one.
QString timeWithMilliseconds(const QDateTime& date, const QTimeZone& zone = QTimeZone::systemTimeZone());
// Short date and time in the user's locale and time zone, for people.
QString shortDateTime(const QDateTime& date);
} // namespace DateFormatter

namespace DateComponentsFormatter {
// Hours and minutes, abbreviated ("1h 5m"), whole minutes truncated.
QString hoursMinutes(double seconds);
} // namespace DateComponentsFormatter

// A plain number field's formatter: no grouping, at most maximumFractionDigits,
// and a range outside which it refuses to read a value.
struct RangeNumberFormatter {
    double minimum = 0;
    double maximum = 0;
    int maximumFractionDigits = 0;

    bool accepts(double value) const;
    // The value in the user's locale, without grouping or trailing zeros.
    QString format(double value) const;
    // The value of a typed text (user's locale, or the C locale as fallback),
    // rounded to the allowed fraction digits; none when not a number or out of range.
    std::optional<double> parse(const QString& text) const;
};

namespace NumberFormatter {
const RangeNumberFormatter& cueListNumber();        // 1...999
const RangeNumberFormatter& showNumberLength();     // 1...10
const RangeNumberFormatter& fractionDigits();       // 0...9
const RangeNumberFormatter& port();                 // 1...65535
const RangeNumberFormatter& freewheelFrames();      // 1...30
const RangeNumberFormatter& audioDelayCorrection(); // -3...3, three fraction digits
} // namespace NumberFormatter

// A byte count with its unit, in the user's locale ("101.6 GB"): whole
// kilobytes, one decimal for the larger units.
class ByteCountFormatter {
public:
    enum class Unit { kilobytes, megabytes, gigabytes };
    ByteCountFormatter(Unit unit, bool memoryStyle, bool trimsFraction = false)
        : unit_(unit), memoryStyle_(memoryStyle), trimsFraction_(trimsFraction) {}
    QString string(std::int64_t bytes) const;

    // Made once; disk sizes are 1000-based, memory 1024-based.
    static const ByteCountFormatter& kilobytes();
    static const ByteCountFormatter& megabytes();
    static const ByteCountFormatter& gigabytes();
    static const ByteCountFormatter& gigabytesOfMemory();
    // Disk gigabytes with up to two decimals and no trailing zeros, grouped
    // as the locale groups ("750 GB", "1,000 GB", "17.18 GB").
    static const ByteCountFormatter& diskGigabytes();

private:
    Unit unit_;
    bool memoryStyle_;   // 1024-based instead of 1000-based
    bool trimsFraction_; // up to two decimals, trailing zeros dropped
};

// Percentages in the user's locale: the locale's own sign, on its own side and
// with its own space ("150%" in English, "150\u00a0%" in German, "%150" in
// Turkish), around the number written as the locale writes numbers.
namespace Percent {
// The fraction as a percentage (1.5 is 150 %), with at most
// maximumFractionDigits and no trailing zeros; empty when not finite.
QString text(double fraction, int maximumFractionDigits = 0, const QLocale& locale = QLocale());
// The fraction a typed percentage stands for: with the locale's sign, a plain
// "%" on either side, or none; in the locale's own form, or as the C locale
// writes it. None when the text holds no finite number.
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale());
} // namespace Percent

namespace Double {
QString formattedUpToTwoDecimals(double value);   // user's locale, no grouping
QString groupedUpToTwoDecimals(double value);     // user's locale, grouped
QString formattedUpToThreeDecimals(double value); // user's locale, no grouping
QString formattedGroupedInteger(double value);    // user's locale, grouped, rounded
// User's locale, grouped, 0 to maximumFractionDigits fraction digits.
QString groupedUpToDecimals(double value, int maximumFractionDigits);
// QLocale().toString(value, 'f', digits) without grouping, digits 0...17;
// in a locale that writes numbers as the C locale does, written without
// asking the locale, for texts made at every frame.
QString fixedUngrouped(double value, int digits);
} // namespace Double

} // namespace kestrin
