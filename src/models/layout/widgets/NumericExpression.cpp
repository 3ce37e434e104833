#include "models/layout/widgets/NumericExpression.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrin {

namespace {

std::optional<double> number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string stripped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

} // namespace

std::optional<double> parseNumericExpression(const QString& input, double fallback) {
    const std::string text = stripped(input.toStdString());
    if (auto whole = number(text)) return whole;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char op = text[i];
        if (op != '+' && op != '-' && op != '*' && op != '/') continue;
        if (i > 0 && (op == '+' || op == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E')) continue;
        const std::string left = text.substr(0, i);
        const auto a = left.empty() ? std::optional<double>(fallback) : number(left);
        const auto b = number(std::string_view(text).substr(i + 1));
        if (!a || !b) continue;
        double result = 0;
        switch (op) {
        case '+': result = *a + *b; break;
        case '-': result = *a - *b; break;
        case '*': result = *a * *b; break;
        default:
            if (*a == 0 || *b == 0) return std::nullopt;
            result = *a / *b;
        }
        if (!std::isfinite(result)) return std::nullopt;
        return result;
    }
    return std::nullopt;
}

} // namespace kestrin
