#pragma once

#include "foundation/AppSymbol.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace kestrin {

// The arrange and zoom symbols of the composition editor, drawn in a box.
enum class CanvasSymbol { zoomToFit, zoomOut, zoomIn };
void paintArrangeSymbol(QPainter& painter, AppSymbol symbol, const QRectF& box, const QColor& color);
void paintCanvasSymbol(QPainter& painter, CanvasSymbol symbol, const QRectF& box, const QColor& color);
// Icons with a greyed form for disabled buttons and items.
QIcon arrangeIcon(AppSymbol symbol);
QIcon canvasIcon(CanvasSymbol symbol);

} // namespace kestrin
