#include "models/layout/composition/WidgetFont.h"

namespace kestrin {

std::optional<WidgetFont> widgetFontFromRawValue(int rawValue) {
    if (rawValue < static_cast<int>(WidgetFont::menlo) || rawValue > static_cast<int>(WidgetFont::courierNew)) {
        return std::nullopt;
    }
    return static_cast<WidgetFont>(rawValue);
}

const char* postScriptNames(WidgetFont font) {
    switch (font) {
    case WidgetFont::menlo: return "Menlo-Regular";
    case WidgetFont::arial: return "ArialMT";
    case WidgetFont::helvetica: return "Helvetica";
    case WidgetFont::gillSans: return "GillSans";
    case WidgetFont::avenir: return "Avenir-Book";
    case WidgetFont::courierNew: return "CourierNewPSMT";
    }
    return "Menlo-Regular";
}

} // namespace kestrin
