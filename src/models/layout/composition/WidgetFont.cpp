#include "models/layout/composition/WidgetFont.h"

#include <algorithm>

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

QString name(WidgetFont font) {
    switch (font) {
    case WidgetFont::menlo: return QStringLiteral("Menlo");
    case WidgetFont::arial: return QStringLiteral("Arial");
    case WidgetFont::helvetica: return QStringLiteral("Helvetica");
    case WidgetFont::gillSans: return QStringLiteral("Gill Sans");
    case WidgetFont::avenir: return QStringLiteral("Avenir");
    case WidgetFont::courierNew: return QStringLiteral("Courier New");
    }
    return QStringLiteral("Menlo");
}

bool operator<(WidgetFont a, WidgetFont b) {
    return name(a).compare(name(b), Qt::CaseSensitive) < 0;
}

const std::vector<WidgetFont>& sortedCases() {
    static const std::vector<WidgetFont> sorted = [] {
        std::vector<WidgetFont> all{WidgetFont::menlo,   WidgetFont::arial,  WidgetFont::helvetica,
                                    WidgetFont::gillSans, WidgetFont::avenir, WidgetFont::courierNew};
        std::sort(all.begin(), all.end(), [](WidgetFont a, WidgetFont b) { return a < b; });
        return all;
    }();
    return sorted;
}

WidgetFontFamily installedFamily(WidgetFont font) {
    // Debian packages: fonts-dejavu-core, fonts-liberation2, fonts-urw-base35,
    // fonts-texgyre, fonts-adf-gillius. Avenir has no free clone; Adventor is
    // the nearest geometric sans.
    switch (font) {
    case WidgetFont::menlo: return {"DejaVu Sans Mono", "Liberation Mono"};
    case WidgetFont::arial: return {"Liberation Sans", "DejaVu Sans"};
    case WidgetFont::helvetica: return {"Nimbus Sans", "Liberation Sans"};
    case WidgetFont::gillSans: return {"Gillius ADF", "DejaVu Sans"};
    case WidgetFont::avenir: return {"TeX Gyre Adventor", "URW Gothic"};
    case WidgetFont::courierNew: return {"Liberation Mono", "DejaVu Sans Mono"};
    }
    return {"DejaVu Sans Mono", "DejaVu Sans"};
}

} // namespace kestrin
