#pragma once

#include "models/layout/composition/CompositionGrid.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace kestrin {

// The zoom and pan of the composition canvas: one 2-D affine transform
// mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty). The canvas only makes
// transforms with b = c = 0.
struct CanvasTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static CanvasTransform identity() { return {}; }
    bool isIdentity() const { return *this == CanvasTransform{}; }
    // This transform, then u.
    CanvasTransform followedBy(const CanvasTransform& u) const;
    // The shift goes before this transform, in its input units.
    CanvasTransform translatedBy(double dx, double dy) const;
    static CanvasTransform zoom(double factor, QPointF about);
    double scaleX() const;
    double scaleY() const;
    double scale() const { return scaleX(); }

    friend bool operator==(const CanvasTransform&, const CanvasTransform&) = default;
};

// The zoom range of the canvas.
inline constexpr double canvasMinimumZoom = 1;
inline constexpr double canvasMaximumZoom = 4;

// Scale limited to 1 ... 4 on each axis and the shift kept so that a picture
// larger than the area covers it and a smaller one stays between 0 and half
// the free room. A zero area counts as the camera view's own size.
CanvasTransform settledCanvasTransform(const CanvasTransform& transform, QSizeF containerSize, QSizeF cameraViewSize);
// The zoom control's target zoom transform: the settled base zoomed about
// the area's centre to the target zoom, then limited as above.
CanvasTransform zoomedCanvasTransform(const CanvasTransform& lastTransform, double currentZoom, double targetZoom,
                                      QSizeF containerSize, QSizeF cameraViewSize);
// The zoom buttons step through the whole factors.
double canvasZoomOutTarget(double zoom);
double canvasZoomInTarget(double zoom);
// The spacing of the last zoom division at or below the zoom; none below all.
std::optional<double> activeZoomDivisionSpacing(const CompositionGrid& grid, double zoom);

} // namespace kestrin
