#pragma once

#include <QString>

#include <optional>

namespace kestrin {

// A typed value: a number, or one of + - * / between two numbers with the
// fallback standing in for a missing first one ("*2" doubles it). None for
// text that does not match, a division with a zero operand, and anything
// that is not finite ("inf", "nan", an overflowing product): such a value
// would be stored as null and make the document unreadable.
std::optional<double> parseNumericExpression(const QString& text, double fallback);

} // namespace kestrin
