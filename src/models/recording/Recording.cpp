/*
 * Builds the base name of a recording's file from a list of components and steps the show number
 * within its range. A name is composed, stripped of characters a file name cannot hold and cut to
 * a byte budget, in that order. Only the show name shrinks to make room, so the other pieces
 * survive a long one. If nothing is left, the same path runs again on a copy with the default
 * components.
 */
#include "models/recording/Recording.h"

#include "foundation/Formatters.h"

#include <QTextBoundaryFinder>

namespace kestrin {

namespace {

bool isForbidden(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Whole characters as the user sees them, cut so that the UTF-8 form stays
// well below the 255 bytes a file name may have with its suffix and extension.
QString limited(const QString& text, int maxBytes) {
    // The budget counts UTF-8 bytes, not characters. With maxBytes 5, "ééé" takes 2, 4, then 6
    // bytes, so the loop stops and "éé" is returned.
    if (text.toUtf8().size() <= maxBytes) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype end = 0;
    int bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        bytes += int(QStringView(text).mid(start, next - start).toUtf8().size());
        // Leaving before end moves on drops the grapheme that crosses the limit whole, so no
        // surrogate pair or combining mark is split.
        if (bytes > maxBytes) break;
        end = start = next;
    }
    return text.left(end);
}

// A file name stays below this many bytes of UTF-8.
constexpr int maxFileNameBytes = 200;

// Drops a whole grapheme when one of its units is forbidden, so a combining mark on a "/" goes
// with it. Periods are trimmed last because dropping can expose one: "/.x" becomes ".x" and then
// "x".
QString sanitised(const QString& joined) {
    QString result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        const QString grapheme = joined.mid(start, next - start);
        bool drop = false;
        for (const QChar c : grapheme) drop = drop || isForbidden(c);
        if (!drop) result += grapheme;
        start = next;
    }
    while (result.startsWith(QLatin1Char('.'))) result.remove(0, 1);
    while (result.endsWith(QLatin1Char('.'))) result.chop(1);
    return result;
}

} // namespace

std::optional<FileNameComponent> fileNameComponentFromRaw(std::int64_t raw) {
    if (raw == 1 || (raw >= 3 && raw <= 8)) return static_cast<FileNameComponent>(raw);
    return std::nullopt;
}

QString Recording::showNumberText() const {
    // The sign goes before the padding zeros: -7 at three digits is "-007".
    const bool negative = showNumber < 0;
    // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest 64-bit
    // integer, whose signed negation would overflow.
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(showNumber) : static_cast<std::uint64_t>(showNumber);
    // Padding does not truncate: 12345 at length 3 stays "12345".
    const QString digits = QString::number(magnitude).rightJustified(std::clamp(showNumberLength, 1, 10), QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString Recording::composedFileName(const QDateTime& date, bool withMilliseconds) const {
    // The show name comes from the operator or a console and may be of any
    // length: it gets what the other components leave, so the time always fits.
    int showNames = 0;
    for (const auto component : fileNameComponents) {
        if (component == FileNameComponent::showName) ++showNames;
    }
    const auto compose = [&](const QString& show) {
        QString joined;
        for (const auto component : fileNameComponents) {
            switch (component) {
            case FileNameComponent::showName: joined += show; break;
            case FileNameComponent::dateTime:
                joined += withMilliseconds ? Date::fileNameTimestamp(date, QTimeZone::systemTimeZone()) : DateFormatter::fileNameDateTime(date);
                break;
            case FileNameComponent::showNumber: joined += showNumberText(); break;
            case FileNameComponent::delimiterHyphen: joined += QLatin1Char('-'); break;
            case FileNameComponent::delimiterPeriod: joined += QLatin1Char('.'); break;
            case FileNameComponent::delimiterComma: joined += QLatin1Char(','); break;
            case FileNameComponent::delimiterSpace: joined += QLatin1Char(' '); break;
            }
        }
        return joined;
    };
    // Returning here also keeps the division below from dividing by zero.
    if (showNames == 0) return sanitised(compose({}));
    const int rest = int(compose({}).toUtf8().size());
    // If the other pieces take 20 bytes, one show name gets 180 and two get 90 each. When they
    // already take 200 or more, the share is 0 and the show name vanishes.
    const int share = std::max(0, maxFileNameBytes - rest) / showNames;
    return sanitised(compose(limited(showName, share)));
}

QString Recording::fileName(const QDateTime& date, bool withMilliseconds) const {
    constexpr int maxBytes = maxFileNameBytes;
    // Sharing limits the show name alone; this cut covers a list whose other components exceed the
    // budget by themselves.
    QString name = limited(composedFileName(date, withMilliseconds), maxBytes);
    if (name.isEmpty()) {
        // Works on a copy, so the stored component list stays as the operator left it. An empty
        // list or one of periods alone ends up here.
        Recording fallback = *this;
        fallback.fileNameComponents = defaultFileNameComponents();
        name = limited(fallback.composedFileName(date, withMilliseconds), maxBytes);
    }
    if (name.isEmpty()) {
        name = withMilliseconds ? Date::fileNameTimestamp(date, QTimeZone::systemTimeZone()) : DateFormatter::fileNameDateTime(date);
    }
    return name;
}

// Reports on the show name only while it is part of the file name; otherwise its characters have
// no effect there.
bool Recording::showNameHasForbiddenCharacters() const {
    bool listed = false;
    for (const auto component : fileNameComponents) listed = listed || component == FileNameComponent::showName;
    if (!listed) return false;
    for (const QChar c : showName) {
        if (isForbidden(c)) return true;
    }
    return false;
}

double bitRateFactor(RecordingQuality quality) {
    switch (quality) {
    case RecordingQuality::ultraLow: return 0.0625;
    case RecordingQuality::low: return 0.125;
    case RecordingQuality::medium: return 0.25;
    case RecordingQuality::high: return 0.5;
    case RecordingQuality::ultraHigh: return 1.0;
    }
    // Reached only by a value outside the enumerators, which counts as the full rate.
    return 1.0;
}

bool Recording::incrementShowNumber() {
    // A number set above the maximum is refused too, while one below the minimum, such as -7,
    // still steps up to -6. The decrement mirrors this.
    if (showNumber >= showNumberMaximum) return false;
    ++showNumber;
    return true;
}

bool Recording::decrementShowNumber() {
    if (showNumber <= showNumberMinimum) return false;
    --showNumber;
    return true;
}

} // namespace kestrin
