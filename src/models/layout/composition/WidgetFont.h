#pragma once

#include <QString>

#include <optional>
#include <vector>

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

// The name shown in the font menu ("Gill Sans").
QString name(WidgetFont font);
// Fonts order by their names: Arial, Avenir, Courier New, Gill Sans, Helvetica, Menlo.
bool operator<(WidgetFont a, WidgetFont b);
const std::vector<WidgetFont>& sortedCases();

// The installed family that stands in for the font on this system, and the one
// tried next when it is missing.
struct WidgetFontFamily {
    const char* family;
    const char* fallback;
};
WidgetFontFamily installedFamily(WidgetFont font);

} // namespace kestrin
