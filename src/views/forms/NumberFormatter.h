#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// Turns a whole number into a field's text and typed text back into a number
// between a minimum and a maximum. Parsing accepts ASCII digits with an
// optional sign and surrounding spaces only: no grouping marks, fractions,
// exponents or words, so what is shown can always be read back. The text is
// padded with zeros to at least minimumDigits digits (a show number's 007).
class IntegerFormatter {
public:
    using Value = std::int64_t;

    IntegerFormatter(Value minimum, Value maximum, int minimumDigits = 1)
        : minimum_(minimum), maximum_(maximum), minimumDigits_(minimumDigits) {}

    Value minimum() const { return minimum_; }
    Value maximum() const { return maximum_; }
    QString text(Value value) const;
    // None for a text the formatter refuses.
    std::optional<Value> parse(const QString& text) const;

private:
    Value minimum_;
    Value maximum_;
    int minimumDigits_;
};

// The same for a number with a fraction (a point size): at most
// fractionDigits after a point, which is always the decimal mark. Words,
// exponents, grouping marks and numbers that do not fit a double are
// refused, so nothing that is not finite reaches a stored form.
class DecimalFormatter {
public:
    using Value = double;

    DecimalFormatter(Value minimum, Value maximum, int fractionDigits)
        : minimum_(minimum), maximum_(maximum), fractionDigits_(fractionDigits) {}

    QString text(Value value) const;
    // None for a text the formatter refuses.
    std::optional<Value> parse(const QString& text) const;

private:
    Value minimum_;
    Value maximum_;
    int fractionDigits_;
};

} // namespace kestrin
