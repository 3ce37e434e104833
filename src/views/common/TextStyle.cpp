#include "views/common/TextStyle.h"

#include <QWidget>

namespace kestrin::TextStyle {

namespace {

double scale(Style style) {
    switch (style) {
    case Style::largeTitle: return 2.0;
    case Style::title2: return 1.3;
    case Style::title3: return 1.15;
    case Style::headline:
    case Style::body: return 1.0;
    case Style::callout: return 0.92;
    case Style::subheadline: return 0.85;
    case Style::footnote:
    case Style::caption: return 0.85;
    }
    return 1.0;
}

} // namespace

QFont font(Style style, const QFont& body) {
    QFont result = body;
    if (body.pointSizeF() > 0) {
        result.setPointSizeF(body.pointSizeF() * scale(style));
    } else if (body.pixelSize() > 0) {
        result.setPixelSize(std::max(1, qRound(body.pixelSize() * scale(style))));
    }
    if (style == Style::headline) result.setBold(true);
    return result;
}

void apply(QWidget& widget, Style style) { widget.setFont(font(style, widget.font())); }

} // namespace kestrin::TextStyle
