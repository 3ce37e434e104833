#pragma once

#include <QString>

#include <optional>

namespace kestrin {

// A typed value for a position or size field: an optional plain number
// (digits, optionally a point and more digits: no sign, no exponent), then
// optionally one of + - * / and a second such number. A missing first
// number is the current value, so "+10" adds ten, "-10" takes ten off and
// the empty text gives the current value back. Whitespace anywhere is
// ignored. None for any other text, for a division with a zero operand, and
// for a result that is not finite (a 400-digit operand): such a value would
// be stored as null and make the document unreadable.
std::optional<double> parseNumericExpression(const QString& text, double currentValue);

} // namespace kestrin
