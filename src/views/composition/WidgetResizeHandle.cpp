#include "views/composition/WidgetResizeHandle.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace kestrin {

using D = WidgetResizeDirection;

QPainterPath widgetResizeHandlePath(const QRectF& rect, double radius, double handleWidth, D direction) {
    QPainterPath line;
    const auto arc = [&](double from) {
        // Qt's angles run counter-clockwise with y up; ours run towards +y.
        const QRectF circle(rect.left(), rect.top(), 2 * radius, 2 * radius);
        line.arcMoveTo(circle, -from);
        line.arcTo(circle, -from, -90);
    };
    switch (direction) {
    case D::up:
    case D::down:
        line.moveTo(rect.left(), rect.center().y());
        line.lineTo(rect.right(), rect.center().y());
        break;
    case D::leading:
    case D::trailing:
        line.moveTo(rect.center().x(), rect.top());
        line.lineTo(rect.center().x(), rect.bottom());
        break;
    case D::upLeading: arc(180); break;
    case D::upTrailing: arc(270); break;
    case D::downLeading: arc(90); break;
    case D::downTrailing: arc(0); break;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(handleWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(line);
}

std::vector<WidgetHandleFrame> widgetHandleFrames(QSizeF box, QSizeF stored, double r) {
    const double w = box.width();
    const double h = box.height();
    const auto at = [](QPointF centre, double width, double height) {
        return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    };
    std::vector<WidgetHandleFrame> frames{
        {D::upLeading, at({r, r}, 2 * r, 2 * r)},
        {D::upTrailing, at({w - r, r}, 2 * r, 2 * r)},
        {D::downTrailing, at({w - r, h - r}, 2 * r, 2 * r)},
        {D::downLeading, at({r, h - r}, 2 * r, 2 * r)},
    };
    const double limit = 4.25 * r;
    if (stored.width() > limit) {
        frames.push_back({D::up, at({w / 2, 0}, 1.5 * r, 2 * r)});
        frames.push_back({D::down, at({w / 2, h}, 1.5 * r, 2 * r)});
    }
    if (stored.height() > limit) {
        frames.push_back({D::leading, at({0, h / 2}, 2 * r, 1.5 * r)});
        frames.push_back({D::trailing, at({w, h / 2}, 2 * r, 1.5 * r)});
    }
    return frames;
}

QRectF WidgetResizeHitArea::shape() const {
    if (!circle || direction == D::upLeading || direction == D::upTrailing || direction == D::downLeading ||
        direction == D::downTrailing)
        return frame;
    const double side = std::min(frame.width(), frame.height());
    return QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
}

bool WidgetResizeHitArea::contains(QPointF p) const {
    const QRectF s = shape();
    if (!circle) return s.contains(p);
    const QPointF c = s.center();
    const double rx = s.width() / 2;
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    return dx * dx + dy * dy <= rx * rx;
}

std::vector<WidgetResizeHitArea> widgetResizeHitAreas(QSizeF size, double r, double handleWidth) {
    const double w = size.width();
    const double h = size.height();
    const double diameter = 2 * r;
    const double inset = 0.5 * r;
    const double edge = 2.25 * r;
    const double thickness = 3 * handleWidth;
    const auto at = [](QPointF centre, double width, double height) {
        return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    };
    std::vector<WidgetResizeHitArea> areas{
        {D::upLeading, at({inset, inset}, diameter, diameter), true},
        {D::upTrailing, at({w - inset, inset}, diameter, diameter), true},
        {D::downTrailing, at({w - inset, h - inset}, diameter, diameter), true},
        {D::downLeading, at({inset, h - inset}, diameter, diameter), true},
    };
    if (w > diameter + edge) {
        areas.push_back({D::up, at({w / 2, 0}, edge, thickness), false});
        areas.push_back({D::down, at({w / 2, h}, edge, thickness), true});
    }
    if (h > diameter + edge) {
        areas.push_back({D::leading, at({0, h / 2}, thickness, edge), true});
        areas.push_back({D::trailing, at({w, h / 2}, thickness, edge), true});
    }
    return areas;
}

QPointF widgetResizeStartPoint(D d, QPointF l, QSizeF s, double m) {
    const double x = l.x(), y = l.y(), w = s.width(), h = s.height();
    const double cx = x + w / 2, cy = y + h / 2;
    QPointF p;
    switch (d) {
    case D::up: p = {cx, y}; break;
    case D::down: p = {cx, y + h}; break;
    case D::leading: p = {x, cy}; break;
    case D::trailing: p = {x + w, cy}; break;
    case D::upLeading: p = {x, y}; break;
    case D::upTrailing: p = {x + w, y}; break;
    case D::downLeading: p = {x, y + h}; break;
    case D::downTrailing: p = {x + w, y + h}; break;
    }
    return p * m;
}

bool isCornerDirection(D d) {
    return d == D::upLeading || d == D::upTrailing || d == D::downLeading || d == D::downTrailing;
}

} // namespace kestrin
