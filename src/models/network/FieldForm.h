#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace kestrin {

// What an editor needs to draw one value of a connection or a widget in a
// standard row; the row itself is the views layer's.

// The control an editor draws for a value: a line of text, a port, another
// whole number in a range, a picker of fixed entries, a switch.
enum class FieldControl { text, port, number, choice, toggle };

// How a toggle is drawn: a switch, or the default style, a check box.
enum class FieldToggleStyle { switchStyle, checkBox };

// What a value's control shows and takes: a flag, a number (a choice is the
// number of its entry) or a text.
using FieldValue = std::variant<bool, std::int64_t, QString>;

// One entry of a choice: its value and its title as shown.
struct FieldChoice {
    std::int64_t value;
    QString title;
};

// How an editor shows a value: the localizable key of the row's label, the
// control, the prompt of an empty field, the range a number takes (a number
// outside it is refused without a word), the entries of a choice (titled
// when drawn), the key of the caption under the row that says
// what the value shown means (none: no caption), and whether a text holds
// numbers and punctuation (the keyboard it suits).
struct FieldForm {
    const char* labelKey = nullptr;
    FieldControl control = FieldControl::text;
    const char* promptKey = nullptr;
    std::int64_t minimum = INT64_MIN;
    std::int64_t maximum = INT64_MAX;
    std::function<std::vector<FieldChoice>()> choices = {};
    std::function<const char*(const FieldValue&)> captionKey = {};
    bool numeric = false;
    // A number's stepper moves it by this much; 0: a field alone.
    std::int64_t step = 0;
    FieldToggleStyle toggleStyle = FieldToggleStyle::switchStyle;
};

namespace fieldforms {
// A port from 1 to 65535.
FieldForm port(const char* labelKey, const char* promptKey);
// A whole number from minimum to maximum.
FieldForm number(const char* labelKey, const char* promptKey, std::int64_t minimum, std::int64_t maximum);
// A whole number from minimum to maximum, typed or stepped by step.
FieldForm stepper(const char* labelKey, const char* promptKey, std::int64_t minimum, std::int64_t maximum,
                  std::int64_t step = 1);
// A switch.
FieldForm toggle(const char* labelKey);
// A toggle in the default style: a check box.
FieldForm checkBox(const char* labelKey);
FieldForm text(const char* labelKey, const char* promptKey);
FieldForm choice(const char* labelKey, std::function<std::vector<FieldChoice>()> choices);
} // namespace fieldforms

// A value as a control shows it, and back.
template <class T>
FieldValue toFieldValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value;
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) return static_cast<std::int64_t>(value);
    else return QString(value);
}
template <class T>
T fromFieldValue(const FieldValue& value) {
    if constexpr (std::is_same_v<T, bool>) return std::get<bool>(value);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) return static_cast<T>(std::get<std::int64_t>(value));
    else return std::get<QString>(value);
}

} // namespace kestrin
