#pragma once

#include "models/layout/widgets/WidgetPlacement.h"

#include <QPainterPath>
#include <QRectF>

#include <vector>

namespace kestrin {

// The visible shape of one resize handle in its rectangle: a corner arc of
// the widget's rounding or a straight edge bar, stroked handleWidth wide
// with round caps and returned as an outline to fill.
QPainterPath widgetResizeHandlePath(const QRectF& rect, double radius, double handleWidth,
                                    WidgetResizeDirection direction);

// Where each handle's shape sits on a widget box of the size (points), in
// drawing order; the edge handles only when the widget's stored size on the
// canvas (storedSize, points) is larger than 4.25 corner radii on that axis.
struct WidgetHandleFrame {
    WidgetResizeDirection direction;
    QRectF frame;
};
std::vector<WidgetHandleFrame> widgetHandleFrames(QSizeF boxSize, QSizeF storedSize, double radius);

// The invisible areas that catch a resize press, in the handle view's own
// coordinates (the widget's stored size times m): four corner circles and,
// on axes longer than 4.25 radii, the edge areas. The up area takes its
// whole rectangle; the others a circle of the smaller side at its centre.
struct WidgetResizeHitArea {
    WidgetResizeDirection direction;
    QRectF frame;
    bool circle;
    // The circle's bounding square when circle is set, else the frame.
    QRectF shape() const;
    bool contains(QPointF point) const;
};
std::vector<WidgetResizeHitArea> widgetResizeHitAreas(QSizeF size, double radius, double handleWidth);

// The canvas point of the dragged edge or corner of a box (composition
// pixels times m) when a resize begins.
QPointF widgetResizeStartPoint(WidgetResizeDirection direction, QPointF location, QSizeF size, double m);

bool isCornerDirection(WidgetResizeDirection direction);

} // namespace kestrin
