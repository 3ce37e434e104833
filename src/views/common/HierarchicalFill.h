#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace kestrin::HierarchicalFill {

// The background levels of nested rows: the text colour, faint, so that a
// row inside another (a slot in its group) stands out a step darker.
enum class Level { tertiary, quaternary };

QColor color(Level level, const QPalette& palette);
// The rectangle filled at that level, its corners rounded by radius.
void paintPlate(QPainter& painter, const QRectF& rect, Level level, const QPalette& palette, double radius = 4);

} // namespace kestrin::HierarchicalFill
