#include "views/common/HierarchicalFill.h"

#include <QPainter>

namespace kestrin::HierarchicalFill {

QColor color(Level level, const QPalette& palette) {
    QColor fill = palette.color(QPalette::WindowText);
    fill.setAlphaF(level == Level::tertiary ? 0.2f : 0.08f);
    return fill;
}

void paintPlate(QPainter& painter, const QRectF& rect, Level level, const QPalette& palette, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(level, palette));
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace kestrin::HierarchicalFill
