#include "views/forms/NumberFormatter.h"

#include <QLocale>

#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

namespace kestrin {

QString IntegerFormatter::text(Value value) const {
    QString digits = QString::number(value < 0 ? -(value + 1) + std::uint64_t(1) : std::uint64_t(value));
    if (digits.size() < minimumDigits_) digits.prepend(QString(minimumDigits_ - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<IntegerFormatter::Value> IntegerFormatter::parse(const QString& text) const {
    const std::string bytes = text.trimmed().toStdString();
    std::size_t start = bytes.size() > 1 && bytes.front() == '+' ? 1 : 0;
    Value value = 0;
    const char* first = bytes.data() + start;
    const char* last = bytes.data() + bytes.size();
    if (first == last) return std::nullopt;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < minimum_ || value > maximum_) return std::nullopt;
    return value;
}

QString DecimalFormatter::text(Value value) const {
    // Up to the allowed digits, without trailing zeros: 12.5, not 12.500.
    QString text = QLocale::c().toString(value, 'f', fractionDigits_);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

std::optional<DecimalFormatter::Value> DecimalFormatter::parse(const QString& text) const {
    const QString trimmed = text.trimmed();
    // Digits, at most one point, and no more fraction digits than shown.
    int point = -1;
    int digits = 0;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char('.') && point < 0) {
            point = i;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))) {
            return std::nullopt;
        }
    }
    if (digits == 0 || (point >= 0 && trimmed.size() - point - 1 > fractionDigits_)) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || value < minimum_ || value > maximum_) return std::nullopt;
    return value;
}

} // namespace kestrin
