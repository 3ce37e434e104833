#include "views/composition/CanvasTransform.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

CanvasTransform CanvasTransform::followedBy(const CanvasTransform& u) const {
    return {a * u.a + b * u.c,       a * u.b + b * u.d,       c * u.a + d * u.c,
            c * u.b + d * u.d,       tx * u.a + ty * u.c + u.tx, tx * u.b + ty * u.d + u.ty};
}

CanvasTransform CanvasTransform::translatedBy(double dx, double dy) const {
    return {a, b, c, d, tx + a * dx + c * dy, ty + b * dx + d * dy};
}

CanvasTransform CanvasTransform::zoom(double m, QPointF p) {
    return {m, 0, 0, m, p.x() * (1 - m), p.y() * (1 - m)};
}

double CanvasTransform::scaleX() const { return std::sqrt(a * a + c * c); }
double CanvasTransform::scaleY() const { return std::sqrt(b * b + d * d); }

namespace {

QSizeF area(QSizeF container, QSizeF cameraView) {
    return container.width() == 0 && container.height() == 0 ? cameraView : container;
}

double limitShift(double container, double view, double scale, double shift) {
    const double e = container - view * scale;
    return std::min(std::max(e / 2, 0.0), std::max(shift, std::min(e, 0.0)));
}

CanvasTransform limited(double sx, double sy, double tx, double ty, QSizeF c, QSizeF v) {
    sx = std::clamp(sx, canvasMinimumZoom, canvasMaximumZoom);
    sy = std::clamp(sy, canvasMinimumZoom, canvasMaximumZoom);
    return {sx, 0, 0, sy, limitShift(c.width(), v.width(), sx, tx), limitShift(c.height(), v.height(), sy, ty)};
}

} // namespace

CanvasTransform settledCanvasTransform(const CanvasTransform& t, QSizeF containerSize, QSizeF cameraViewSize) {
    return limited(t.scaleX(), t.scaleY(), t.tx, t.ty, area(containerSize, cameraViewSize), cameraViewSize);
}

CanvasTransform zoomedCanvasTransform(const CanvasTransform& last, double currentZoom, double targetZoom,
                                      QSizeF containerSize, QSizeF cameraViewSize) {
    const double r = currentZoom > 0 ? targetZoom / currentZoom : 1;
    const QSizeF c = area(containerSize, cameraViewSize);
    const CanvasTransform zoomed = last.followedBy(CanvasTransform::zoom(r, QPointF(c.width() / 2, c.height() / 2)));
    return limited(zoomed.scaleX(), zoomed.scaleY(), zoomed.tx, zoomed.ty, c, cameraViewSize);
}

double canvasZoomOutTarget(double z) {
    const double whole = std::trunc(z);
    return std::max(canvasMinimumZoom, whole < z ? whole : z - 1);
}

double canvasZoomInTarget(double z) { return std::min(canvasMaximumZoom, std::trunc(z) + 1); }

std::optional<double> activeZoomDivisionSpacing(const CompositionGrid& grid, double zoom) {
    const auto& divisions = grid.zoomDivisions();
    for (auto it = divisions.rbegin(); it != divisions.rend(); ++it) {
        if (it->zoom <= zoom) return it->spacing;
    }
    return std::nullopt;
}

} // namespace kestrin
