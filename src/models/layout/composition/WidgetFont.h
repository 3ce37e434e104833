#pragma once

#include <optional>

namespace kestrin {

// The selectable widget fonts; the raw values are stored in documents.
enum class WidgetFont {
    menlo = 1,
    arial = 2,
    helvetica = 3,
    gillSans = 4,
    avenir = 5,
    courierNew = 6,
};

// The stored raw value's font; none for a value no font has.
std::optional<WidgetFont> widgetFontFromRawValue(int rawValue);

// The PostScript name from which the text renderer creates the font.
const char* postScriptNames(WidgetFont font);

} // namespace kestrin
