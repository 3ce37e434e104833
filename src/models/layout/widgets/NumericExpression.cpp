#include "models/layout/widgets/NumericExpression.h"

#include <QRegularExpression>

#include <cmath>

namespace kestrin {

namespace {

// [0-9] rather than \d: other scripts' digits are not numbers here.
const QRegularExpression& pattern() {
    static const QRegularExpression expression(QStringLiteral(
        "^(?<leftOperand>[0-9]+(\\.[0-9]+)?)?((?<operator>[+\\-*/])(?<rightOperand>[0-9]+(\\.[0-9]+)?))?$"));
    return expression;
}

std::optional<double> operand(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseNumericExpression(const QString& input, double currentValue) {
    QString text;
    text.reserve(input.size());
    for (const QChar c : input) {
        if (!c.isSpace()) text.append(c);
    }
    const auto match = pattern().match(text);
    if (!match.hasMatch()) return std::nullopt;

    std::optional<double> left = currentValue;
    if (match.hasCaptured(u"leftOperand")) left = operand(match.captured(u"leftOperand"));
    if (!left || !std::isfinite(*left)) return std::nullopt;
    if (!match.hasCaptured(u"operator")) return left;
    const auto right = operand(match.captured(u"rightOperand"));
    if (!right) return std::nullopt;

    double result = 0;
    switch (match.captured(u"operator").front().unicode()) {
    case '+': result = *left + *right; break;
    case '-': result = *left - *right; break;
    case '*': result = *left * *right; break;
    default:
        if (*left == 0 || *right == 0) return std::nullopt;
        result = *left / *right;
    }
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

} // namespace kestrin
