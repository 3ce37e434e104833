#include "foundation/TextHelpers.h"

#include "foundation/LocalizedStringResource.h"

#include <QRegularExpression>

#include <charconv>
#include <limits>

namespace kestrin {

namespace {

const QRegularExpression& digitsPattern() {
    static const QRegularExpression pattern(QStringLiteral("[0-9]+"));
    return pattern;
}

const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern(QStringLiteral("%[0-9]{1,2}([:@][0-9]{1,2})*+"));
    return pattern;
}

// An optional sign and ASCII digits, the whole text; nothing else. Characters
// outside Latin-1 become '?' and so never parse.
std::optional<std::int64_t> decimalInteger(QStringView text) {
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') {
        ++begin; // from_chars takes no plus sign
        if (begin != end && *begin == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

namespace NSRegularExpression {

std::vector<std::int64_t> integers(const QString& text) {
    std::vector<std::int64_t> numbers;
    auto it = digitsPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (const auto value = decimalInteger(match.capturedView())) {
            numbers.push_back(*value);
        }
    }
    return numbers;
}

} // namespace NSRegularExpression

QStringList templatePlaceholderMatches(const QString& text) {
    QStringList matches;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        matches.append(it.next().captured());
    }
    return matches;
}

QStringList splitTemplatePlaceholders(const QString& text) {
    QStringList pieces;
    qsizetype literalStart = 0;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        pieces.append(text.mid(literalStart, match.capturedStart() - literalStart));
        pieces.append(match.captured());
        literalStart = match.capturedEnd();
    }
    pieces.append(text.mid(literalStart));
    return pieces;
}

QString uniqueCopyName(const QSet<QString>& existing, const QString& name) {
    const QString suffix = localized("COMMON_SUFFIX_COPY");
    const QString spaceSuffix = QLatin1Char(' ') + suffix;

    QString base = name;
    if (name.endsWith(spaceSuffix)) {
        base = name.left(name.size() - spaceSuffix.size());
    } else {
        const QString marker = spaceSuffix + QLatin1Char(' ');
        const qsizetype at = name.lastIndexOf(marker);
        if (at >= 0) {
            const QStringView rest = QStringView(name).mid(at + marker.size());
            bool allNumbers = !rest.isEmpty();
            for (const QChar c : rest) {
                allNumbers = allNumbers && c.isNumber();
            }
            if (allNumbers) {
                base = name.left(at);
            }
        }
    }

    const QString candidate = base + spaceSuffix;
    const QString numberedPrefix = candidate + QLatin1Char(' ');
    std::int64_t n = existing.contains(candidate) ? 1 : 0;
    for (const QString& other : existing) {
        if (!other.startsWith(numberedPrefix)) {
            continue;
        }
        const auto number = decimalInteger(QStringView(other).mid(numberedPrefix.size()));
        // The largest integer has no successor; such a name is ignored.
        if (number && *number < std::numeric_limits<std::int64_t>::max()) {
            n = std::max(n, *number);
        }
    }
    if (n == 0) {
        return candidate;
    }
    return numberedPrefix + QString::number(n + 1);
}

} // namespace kestrin
