#include "views/forms/NumberFormatter.h"

#include "views/forms/FormsTexts.h"

#include <charconv>
#include <string>

namespace kestrin {

QString IntegerFormatter::text(Value value) const { return QString::number(value); }

IntegerFormatter::Parsed IntegerFormatter::parse(const QString& text) const {
    const std::string bytes = text.trimmed().toStdString();
    std::size_t start = bytes.size() > 1 && bytes.front() == '+' ? 1 : 0;
    Value value = 0;
    const char* first = bytes.data() + start;
    const char* last = bytes.data() + bytes.size();
    if (first == last) return refusal();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < minimum_ || value > maximum_) return refusal();
    return value;
}

LocalizedStringResource IntegerFormatter::refusal() const {
    return Texts::formsNumberRangeError(minimum_, maximum_);
}

} // namespace kestrin
