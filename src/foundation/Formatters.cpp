/*
 * Turns numbers, durations, dates, byte counts and percentages into text, and reads some of them
 * back. Durations are split by parts() and put together by joined(), which pads through
 * zeroPadded(); the fixed date texts use the same padding and so do not depend on the locale.
 * Locale-dependent numbers mostly go through formatFraction(), which cuts trailing zeros, while
 * fixedUngrouped() keeps a fixed number of digits and has a faster path of its own. The parsers
 * try the locale's writing first and then the C locale's. State that outlives a call is limited to
 * constant formatters and to caches guarded by a mutex or kept per thread.
 */
#include "foundation/Formatters.h"

#include "foundation/LocalizedStringResource.h"

#include <QLocale>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kestrin {

// The width includes the minus sign: width 4 and value -5 give "-005". A number longer than the
// width is written in full.
QString zeroPadded(int width, std::int64_t value) {
    QString digits = QString::number(value);
    if (value < 0) {
        // The minus is cut from the text rather than the value negated, because the smallest
        // 64-bit integer has no positive counterpart.
        digits.remove(0, 1);
    }
    const int sign = value < 0 ? 1 : 0;
    QString text;
    if (sign) {
        text += QLatin1Char('-');
    }
    const int zeros = width - sign - static_cast<int>(digits.size());
    if (zeros > 0) {
        text += QString(zeros, QLatin1Char('0'));
    }
    return text + digits;
}

namespace {

// The parts joined by their separators, each padded on its own: a negative
// duration gives every part that is not zero its own minus sign.
QString joined(std::initializer_list<std::int64_t> parts, std::initializer_list<const char*> separators) {
    QString text;
    auto separator = separators.begin();
    bool first = true;
    for (auto part : parts) {
        // A separator is read only before the second and later parts, so the caller must pass at
        // least one separator fewer than parts.
        if (!first) text += QLatin1String(*separator++);
        text += zeroPadded(2, part);
        first = false;
    }
    return text;
}

} // namespace

namespace TimeInterval {

// Each part is computed from x itself, not from what the previous part left over. fmod and the
// cast both keep the sign and cut toward zero: 3725.5 gives 1 hour, 2 minutes, 5 seconds and 50
// hundredths.
Parts parts(double x) {
    // Every part is bounded by its modulus, so the truncations never leave the
    // integer range.
    if (!std::isfinite(x)) return {};
    Parts p;
    p.hours = static_cast<std::int64_t>(std::fmod(x / 3600.0, 3600.0));
    p.minutes = static_cast<std::int64_t>(std::fmod(x / 60.0, 60.0));
    p.seconds = static_cast<std::int64_t>(std::fmod(x, 60.0));
    const double scaled = x * 100.0;
    // Beyond about 1.8e306 s the scaled value overflows; no hundredths are left there.
    p.hundredths = std::isfinite(scaled) ? static_cast<std::int64_t>(std::fmod(scaled, 100.0)) : 0;
    return p;
}

QString secondsHundredthsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("--.--");
    }
    const auto p = parts(seconds);
    // Hours and minutes are folded back into the seconds, so the first number passes 59: 65.25
    // gives "65.25".
    return joined({p.hours * 3600 + p.minutes * 60 + p.seconds, p.hundredths}, {"."});
}

QString minutesSecondsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("--:--");
    }
    const auto p = parts(seconds);
    // There is no hours field, so hours count as minutes: 3725 s is 1 h 2 min 5 s and gives
    // "62:05".
    return joined({p.hours * 60 + p.minutes, p.seconds}, {":"});
}

QString minutesSecondsHundredthsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("--:--.--");
    }
    const auto p = parts(seconds);
    return joined({p.hours * 60 + p.minutes, p.seconds, p.hundredths}, {":", "."});
}

QString hoursMinutesSecondsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("--:--:--");
    }
    const auto p = parts(seconds);
    return joined({p.hours, p.minutes, p.seconds}, {":", ":"});
}

QString hoursMinutesSecondsHundredthsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("--:--:--.--");
    }
    const auto p = parts(seconds);
    return joined({p.hours, p.minutes, p.seconds, p.hundredths}, {":", ":", "."});
}

QString uptimeText(double seconds) {
    if (!std::isfinite(seconds)) {
        return QStringLiteral("-- day -- hour -- min");
    }
    // Computed here because parts() has no days. 93784 s gives 1 day, then 7384 s left of that day
    // or 2 hours, then minute 3 of the hour: "01 day 02 hour 03 min".
    const auto days = static_cast<std::int64_t>(std::fmod(seconds / 86400.0, 86400.0));
    const auto hours = static_cast<std::int64_t>(std::fmod(seconds, 86400.0) / 3600.0);
    const auto minutes = static_cast<std::int64_t>(std::fmod(seconds / 60.0, 60.0));
    return joined({days, hours, minutes}, {" day ", " hour "}) + QStringLiteral(" min");
}

} // namespace TimeInterval

namespace {

struct LocalParts {
    QDate date;
    QTime time;
};

// An invalid zone means UTC. Date and time are taken from one converted value, so they agree when
// the conversion crosses midnight.
LocalParts localParts(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toUTC();
    return {local.date(), local.time()};
}

QString dateText(const QDate& d, QChar separator) {
    return zeroPadded(4, d.year()) + separator + zeroPadded(2, d.month()) + separator + zeroPadded(2, d.day());
}

QString timeText(const QTime& t, QChar separator) {
    return zeroPadded(2, t.hour()) + separator + zeroPadded(2, t.minute()) + separator + zeroPadded(2, t.second());
}

QString milliseconds(const QTime& t) {
    // The padding is needed because the digits stand after a point: 7 ms must read "007", as a
    // bare 7 would mean 700 ms.
    return QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
}

} // namespace

namespace Date {

// Gives, for example, "2024-03-05 14-07-09.042". The time uses hyphens because Windows file names
// cannot hold colons. With four-digit years, names made in one zone sort by local time.
QString fileNameTimestamp(const QDateTime& date, const QTimeZone& zone) {
    const auto p = localParts(date, zone);
    return dateText(p.date, QLatin1Char('-')) + QLatin1Char(' ') + timeText(p.time, QLatin1Char('-')) +
           QLatin1Char('.') + milliseconds(p.time);
}

QString exifDateTimeText(const QDateTime& date, const QTimeZone& zone) {
    const auto p = localParts(date, zone);
    return dateText(p.date, QLatin1Char(':')) + QLatin1Char(' ') + timeText(p.time, QLatin1Char(':'));
}

QString exifSubsecondText(const QDateTime& date, const QTimeZone& zone) {
    return milliseconds(localParts(date, zone).time);
}

QString exifTimeZoneOffsetText(const QDateTime& date, const QTimeZone& zone) {
    // The offset is taken at the given date, so daylight saving time counts as it applied then. An
    // invalid zone gives "+00:00", in keeping with localParts.
    const int s = zone.isValid() ? zone.offsetFromUtc(date) : 0;
    // An offset of less than a full minute is written as zero and so takes a plus. For -12600 s, m
    // is 210 and the text is "-03:30".
    const QChar sign = s < -59 ? QLatin1Char('-') : QLatin1Char('+');
    const int m = std::abs(s / 60);
    return sign + zeroPadded(2, m / 60) + QLatin1Char(':') + zeroPadded(2, m % 60);
}

} // namespace Date

namespace DateFormatter {

QString fileNameDateTime(const QDateTime& date, const QTimeZone& zone) {
    const auto p = localParts(date, zone);
    return dateText(p.date, QLatin1Char('-')) + QLatin1Char(' ') + timeText(p.time, QLatin1Char('-'));
}

QString timeWithMilliseconds(const QDateTime& date, const QTimeZone& zone) {
    const auto p = localParts(date, zone);
    return timeText(p.time, QLatin1Char(':')) + QLatin1Char('.') + milliseconds(p.time);
}

// Follows the default locale and the system's time zone, unlike the fixed formats above, so the
// text is for display and not for reading back.
QString shortDateTime(const QDateTime& date) {
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

} // namespace DateFormatter

namespace DateComponentsFormatter {

QString hoursMinutes(double seconds) {
    // Ten thousand years is far beyond any estimate and keeps the integers safe.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e11) {
        return QStringLiteral("--");
    }
    // Whole minutes, cut toward zero, with the sign left for the end. 5400 s gives 90 minutes,
    // that is 1 hour and 30 minutes.
    const auto totalMinutes = static_cast<std::int64_t>(std::fabs(seconds) / 60.0);
    const std::int64_t hours = totalMinutes / 60;
    const std::int64_t minutes = totalMinutes % 60;
    LocalizedStringResource text;
    if (hours > 0 && minutes > 0) {
        text = {"DURATION_ABBREVIATED_HOURS_MINUTES", QStringLiteral("%@ %@"), {hours, minutes}};
    } else if (hours > 0) {
        // A zero part is left out: 7200 s shows hours alone. Below one hour the minutes are shown
        // even when they are 0.
        text = {"DURATION_ABBREVIATED_HOURS", QStringLiteral("%@"), {hours}};
    } else {
        text = {"DURATION_ABBREVIATED_MINUTES", QStringLiteral("%@"), {minutes}};
    }
    // The minus appears only when a whole minute is left, so -30 s does not become a negative
    // zero.
    return (seconds < 0 && totalMinutes > 0) ? QLatin1Char('-') + text.resolved() : text.resolved();
}

} // namespace DateComponentsFormatter

namespace {

// The value with at most the given fraction digits and no trailing zeros.
QString formatFraction(double value, int maximumFractionDigits, bool grouping, QLocale locale = QLocale()) {
    locale.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // Half of the last digit's unit is the limit below which the value would round to zero. With
    // two digits that is 0.005, so -0.004 becomes a plain 0.
    if (std::isfinite(value) && std::fabs(value) < 0.5 * std::pow(10.0, -maximumFractionDigits)) {
        value = 0.0; // no "-0"
    }
    QString text = locale.toString(value, 'f', maximumFractionDigits);
    if (maximumFractionDigits > 0 && std::isfinite(value)) {
        const QString point = locale.decimalPoint();
        const auto pointAt = text.lastIndexOf(point);
        if (pointAt >= 0) {
            qsizetype end = text.size();
            // Zeros are cut back only as far as the decimal point, and the point goes too when
            // nothing is left behind it: "1.50" becomes "1.5" and "2.00" becomes "2". The locale's
            // own zero digit is compared, as not every locale writes ASCII digits.
            while (end > pointAt + point.size() && text.at(end - 1) == locale.zeroDigit().at(0)) {
                --end;
            }
            if (end == pointAt + point.size()) {
                end = pointAt;
            }
            text.truncate(end);
        }
    }
    return text;
}

// The formatter's text, or the value truncated toward zero when it gives none.
QString withFallback(QString text, double value) {
    if (!text.isEmpty()) {
        return text;
    }
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    // Converting a double outside the 64-bit range to an integer is undefined, so the value is
    // first held within 9.2e18, just inside that range.
    const double clamped = std::clamp(std::trunc(value), -9.2e18, 9.2e18);
    return QString::number(static_cast<std::int64_t>(clamped));
}

} // namespace

// Both bounds belong to the range; NaN and the infinities are refused.
bool RangeNumberFormatter::accepts(double value) const {
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

QString RangeNumberFormatter::format(double value) const {
    return formatFraction(value, maximumFractionDigits, false);
}

std::optional<double> RangeNumberFormatter::parse(const QString& text) const {
    const QString trimmed = text.trimmed();
    QLocale locale;
    // Group separators are refused so that a point cannot be taken for one. In a German locale
    // "1.500" would read as 1500; refused here, it goes on to the C locale and reads as 1.5.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(trimmed, &ok);
    }
    // The range bounds the value as read: 0.6 is no port, though it shows as 1.
    if (!ok || !accepts(value)) {
        return std::nullopt;
    }
    const double scale = std::pow(10.0, maximumFractionDigits);
    // Rounds to the digits that format() shows, so the stored value matches the visible one. The
    // result stays in range as long as the bounds themselves have no more fraction digits than
    // that.
    const double rounded = std::round(value * scale) / scale;
    // Replaces a negative zero: -0.0004 rounded to three digits would otherwise keep its minus
    // sign.
    return rounded == 0.0 ? 0.0 : rounded;
}

namespace NumberFormatter {

// Like the formatters below, made once on first use, which C++ guarantees across threads, so the
// returned reference stays valid for later calls.
const RangeNumberFormatter& cueListNumber() {
    static const RangeNumberFormatter formatter{1, 999, 0};
    return formatter;
}
const RangeNumberFormatter& showNumberLength() {
    static const RangeNumberFormatter formatter{1, 10, 0};
    return formatter;
}
const RangeNumberFormatter& fractionDigits() {
    static const RangeNumberFormatter formatter{0, 9, 0};
    return formatter;
}
const RangeNumberFormatter& port() {
    static const RangeNumberFormatter formatter{1, 65535, 0};
    return formatter;
}
const RangeNumberFormatter& freewheelFrames() {
    static const RangeNumberFormatter formatter{1, 30, 0};
    return formatter;
}
const RangeNumberFormatter& audioDelayCorrection() {
    static const RangeNumberFormatter formatter{-3, 3, 3};
    return formatter;
}

} // namespace NumberFormatter

// The base is 1024 in memory style and 1000 otherwise, while the unit names stay the same:
// 8589934592 bytes is 8.0 GB in memory style. Without trimming, kilobytes show no decimals and the
// larger units one.
QString ByteCountFormatter::string(std::int64_t bytes) const {
    const double base = memoryStyle_ ? 1024.0 : 1000.0;
    double divisor = base;
    const char* unit = "KB";
    if (unit_ == Unit::megabytes) {
        divisor = base * base;
        unit = "MB";
    } else if (unit_ == Unit::gigabytes) {
        divisor = base * base * base;
        unit = "GB";
    }
    const double value = double(bytes) / divisor;
    if (trimsFraction_) {
        // Rounded to hundredths first, then written in the shortest form.
        const double rounded = std::round(value * 100) / 100;
        return QStringLiteral("%1 %2").arg(QLocale().toString(rounded, 'f', QLocale::FloatingPointShortest),
                                           QLatin1String(unit));
    }
    const int decimals = unit_ == Unit::kilobytes ? 0 : 1;
    return QStringLiteral("%1 %2").arg(QLocale().toString(value, 'f', decimals), QLatin1String(unit));
}

const ByteCountFormatter& ByteCountFormatter::kilobytes() {
    static const ByteCountFormatter formatter(Unit::kilobytes, false);
    return formatter;
}

const ByteCountFormatter& ByteCountFormatter::megabytes() {
    static const ByteCountFormatter formatter(Unit::megabytes, false);
    return formatter;
}

const ByteCountFormatter& ByteCountFormatter::gigabytes() {
    static const ByteCountFormatter formatter(Unit::gigabytes, false);
    return formatter;
}

const ByteCountFormatter& ByteCountFormatter::diskGigabytes() {
    static const ByteCountFormatter formatter(Unit::gigabytes, false, true);
    return formatter;
}

const ByteCountFormatter& ByteCountFormatter::gigabytesOfMemory() {
    static const ByteCountFormatter formatter(Unit::gigabytes, true);
    return formatter;
}

namespace {

// What a locale writes before and after the number of a percentage, its
// sign and any space included ("", "\u00a0%" in German), from the locale's
// own percent pattern; made once per locale.
struct PercentAffixes {
    QString prefix;
    QString suffix = QStringLiteral("%");
};

// Both sides are UTF-16, so the buffer is reinterpreted and then copied by its length.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The lock is held while ICU builds the format, so a locale is looked up there once. The result is
// returned by value and does not depend on the cache after the lock is released.
PercentAffixes percentAffixes(const QLocale& locale) {
    static std::mutex lock;
    static std::map<QString, PercentAffixes> known;
    const QString name = locale.name();
    const std::lock_guard guard(lock);
    const auto found = known.find(name);
    if (found != known.end()) return found->second;
    PercentAffixes affixes;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(name.toLatin1().constData()), status));
    // A failed creation leaves a null pointer, and the cast then gives null as well. In that case
    // the default, no prefix and "%" behind, is kept and cached like a found result.
    if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(format.get()); U_SUCCESS(status) && decimal) {
        icu::UnicodeString prefix;
        icu::UnicodeString suffix;
        decimal->getPositivePrefix(prefix);
        decimal->getPositiveSuffix(suffix);
        affixes = {fromIcu(prefix), fromIcu(suffix)};
    }
    known.emplace(name, affixes);
    return affixes;
}

bool isPercentSign(QChar c, const QLocale& locale) {
    // U+066A is the Arabic percent sign. It is accepted in any locale, as is the ASCII one.
    return c == u'%' || c == u'\u066a' || QString(c) == locale.percent();
}

} // namespace

namespace Percent {

// Takes a fraction, not a percentage: 0.256 with one digit gives 25.6 between the locale's
// affixes. A value that is not finite gives an empty text, and the digit count is held to 0 to 6.
QString text(double fraction, int maximumFractionDigits, const QLocale& locale) {
    if (!std::isfinite(fraction)) return {};
    const PercentAffixes affixes = percentAffixes(locale);
    return affixes.prefix + formatFraction(fraction * 100, std::clamp(maximumFractionDigits, 0, 6), true, locale) +
           affixes.suffix;
}

// The reverse of text(): "25 %" gives 0.25. The sign is optional, so "25" gives the same, and no
// range applies: "250%" gives 2.5.
std::optional<double> parse(const QString& text, const QLocale& locale) {
    // The sign and the spaces around it, wherever they stand, leave the number.
    QString number = text.trimmed();
    while (!number.isEmpty() && (isPercentSign(number.front(), locale) || number.front().isSpace())) number.remove(0, 1);
    while (!number.isEmpty() && (isPercentSign(number.back(), locale) || number.back().isSpace())) number.chop(1);
    // A text of nothing but signs and spaces ends here, before the conversion.
    if (number.isEmpty()) return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(number, &ok);
    if (!ok) value = QLocale::c().toDouble(number, &ok);
    // The conversion also accepts words such as "inf" and "nan", so success alone does not mean a
    // usable number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value / 100;
}

} // namespace Percent

namespace Double {

QString formattedUpToTwoDecimals(double value) {
    return withFallback(formatFraction(value, 2, false), value);
}

QString groupedUpToTwoDecimals(double value) {
    return withFallback(formatFraction(value, 2, true), value);
}

QString formattedUpToThreeDecimals(double value) {
    return withFallback(formatFraction(value, 3, false), value);
}

QString formattedGroupedInteger(double value) {
    return withFallback(formatFraction(value, 0, true), value);
}

// Has no integer fallback, unlike the other functions of this group above, and takes the digit
// count as given.
QString groupedUpToDecimals(double value, int maximumFractionDigits) {
    return formatFraction(value, maximumFractionDigits, true);
}

} // namespace Double

namespace {
// Whether the locale writes a fixed number, ungrouped, as the C locale does.
bool writesPlainNumbers(const QLocale& locale) {
    // Remembers one locale per thread, so no lock is needed. The locale is compared on each call,
    // so a changed default locale is noticed.
    thread_local std::optional<std::pair<QLocale, bool>> last;
    if (!last || !(last->first == locale)) {
        QLocale ungrouped = locale;
        ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
        // The probe shows the minus sign, the decimal point, the digits and any grouping in one
        // text. Its .25 is exact in binary, so rounding cannot disturb the comparison.
        last.emplace(locale, ungrouped.toString(-1234567.25, 'f', 2) == QLatin1String("-1234567.25"));
    }
    return last->second;
}
} // namespace

// Writes exactly the given number of decimals, trailing zeros included. Finite values below 1e15
// in size may take the fast path through to_chars; the rest, and locales with other signs or
// digits, go through QLocale at the end.
QString Double::fixedUngrouped(double value, int digits) {
    digits = std::clamp(digits, 0, 17);
    const QLocale locale;
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        // A tie (a value whose digits end in a 5 just past the last one
        // written) rounds half to even; the locale would round it away from
        // zero. Such a value times the power of ten is exact while it stays
        // below 2^52, so the even neighbour is found without error.
        const double scaled = std::ldexp(value, digits + 1);
        const double power = std::pow(10.0, digits);
        if (std::trunc(scaled) == scaled && std::fmod(scaled, 2.0) != 0 &&
            std::fabs(value * power) < 4503599627370496.0) {
            // nearbyint follows the current rounding mode, by default half to even: 0.125 becomes
            // 12.5, then 12, then 0.12, while 0.375 goes from 37.5 to 38 and gives 0.38.
            value = std::nearbyint(value * power) / power;
            // Rounding -0.5 to no digits gives a negative zero, which would otherwise keep its
            // sign.
            if (value == 0) value = 0.0;
        }
        if (writesPlainNumbers(locale)) {
            // Large enough for a sign, 15 digits before the point, the point and 17 digits after
            // it, 34 characters in all. Raising either limit above needs this checked again.
            char text[48];
            // A zero has no sign in the locale's writing.
            const auto written =
                std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value, std::chars_format::fixed, digits);
            if (written.ec == std::errc()) return QString::fromLatin1(text, written.ptr - text);
        }
    }
    QLocale ungrouped = locale;
    ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    return ungrouped.toString(value, 'f', digits);
}

} // namespace kestrin
