#include "families/datetime/widgets/DateTimeFormatter.h"

#include <ctime>

namespace kestrin {

namespace {

bool isPatternLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void appendNumber(QString& out, long long value, int width) {
    const QString digits = QString::number(value < 0 ? -value : value);
    if (value < 0) out += u'-';
    for (qsizetype i = digits.size(); i < width; ++i) out += u'0';
    out += digits;
}

} // namespace

DateTimeFormatter::DateTimeFormatter(const QString& pattern) {
    // The zone as the system says now (TZ or /etc/localtime).
    tzset();
    QString literal;
    const auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        fields_.push_back({QChar(), 0, literal});
        literal.clear();
    };
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // '' is one apostrophe, inside quotes or out.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                literal += u'\'';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        if (quoted || !isPatternLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern.at(end) == c) ++end;
        flushLiteral();
        fields_.push_back({c, static_cast<int>(end - i), {}});
        i = end;
    }
    flushLiteral();
}

QString DateTimeFormatter::format(std::chrono::system_clock::time_point date) const {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(date.time_since_epoch()).count();
    // Whole seconds toward minus infinity, so the fraction is never negative.
    long long seconds = micros / 1000000;
    long long fraction = micros % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};

    QString out;
    for (const auto& field : fields_) {
        if (field.letter.isNull()) {
            out += field.literal;
            continue;
        }
        const int n = field.count;
        switch (field.letter.unicode()) {
        case u'y': {
            const long long year = local.tm_year + 1900LL;
            if (n == 2) appendNumber(out, ((year % 100) + 100) % 100, 2);
            else appendNumber(out, year, n);
            break;
        }
        case u'M': appendNumber(out, local.tm_mon + 1, n > 2 ? 2 : n); break;
        case u'd': appendNumber(out, local.tm_mday, n); break;
        case u'H': appendNumber(out, local.tm_hour, n); break;
        case u'h': appendNumber(out, local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, n); break;
        case u'm': appendNumber(out, local.tm_min, n); break;
        // A leap second shows as 60, as the system's clock gives it.
        case u's': appendNumber(out, local.tm_sec, n); break;
        case u'S': {
            // The first n digits of the six-digit fraction, cut off; zeros beyond.
            QString digits = QString::number(fraction).rightJustified(6, u'0');
            out += n <= 6 ? digits.left(n) : digits + QString(n - 6, u'0');
            break;
        }
        default:
            // A letter this widget never writes: shown as it stands.
            out += QString(n, field.letter);
            break;
        }
    }
    return out;
}

} // namespace kestrin
