/*
 * Keeps a widget's box inside its composition and works out where it goes while it is dragged,
 * resized, scaled or aligned. The stored box is a top-left location and a size; the centre
 * position and the rounded render size are derived from them. During a drag or resize only the
 * position and the optional target and resize values change, which emits signals but does not
 * report to the widget. endResize turns those pending values into a new box and endInteraction
 * clears them. Changes to the stored box go through setLocation and the one-argument setSize,
 * which report to the widget.
 */
#include "models/layout/widgets/WidgetPlacement.h"

#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double value) noexcept { return std::round(value); }

// Accepts limits in the wrong order, where std::clamp would be undefined, and lets the lower one
// win. This happens when a box near the edge leaves less room than the smallest side.
double clampSafe(double value, double lo, double hi) noexcept {
    if (hi < lo) return lo;
    return std::min(std::max(value, lo), hi);
}

namespace {
// A corner direction answers true to one horizontal and one vertical test, so resize can treat the
// two axes separately.
bool movesLeft(WidgetResizeDirection d) {
    return d == WidgetResizeDirection::leading || d == WidgetResizeDirection::upLeading ||
           d == WidgetResizeDirection::downLeading;
}
bool movesRight(WidgetResizeDirection d) {
    return d == WidgetResizeDirection::trailing || d == WidgetResizeDirection::upTrailing ||
           d == WidgetResizeDirection::downTrailing;
}
bool movesTop(WidgetResizeDirection d) {
    return d == WidgetResizeDirection::up || d == WidgetResizeDirection::upLeading ||
           d == WidgetResizeDirection::upTrailing;
}
bool movesBottom(WidgetResizeDirection d) {
    return d == WidgetResizeDirection::down || d == WidgetResizeDirection::downLeading ||
           d == WidgetResizeDirection::downTrailing;
}
// A stored size of no area or below reaches the handlers as no area.
QSizeF rounded(QSizeF size) {
    return {std::max(0.0, roundHalfAway(size.width())), std::max(0.0, roundHalfAway(size.height()))};
}
} // namespace

WidgetPlacement::WidgetPlacement(QUuid id, std::optional<QPointF> location, QSizeF size)
    : id_(id), location_(location.value_or(QPointF(0, 0))), size_(size), renderSize_(rounded(size)) {
    // The position is the centre of the box: location (100, 40) with size 480 x 240 gives (340,
    // 160).
    position_ = location_ + QPointF(size_.width() / 2, size_.height() / 2);
}

std::unique_ptr<WidgetPlacement> WidgetPlacement::duplicating(const WidgetPlacement& source, QUuid id,
                                                              std::optional<QSizeF> scale) {
    // Without factors the copy starts in the corner at full size. With factors 0.5 and 0.5, a box
    // at (100, 40) of 480 x 240 becomes one at (50, 20) of 240 x 120.
    if (!scale) return std::make_unique<WidgetPlacement>(id, QPointF(0, 0), source.size_);
    return std::make_unique<WidgetPlacement>(
        id, QPointF(source.location_.x() * scale->width(), source.location_.y() * scale->height()),
        QSizeF(source.size_.width() * scale->width(), source.size_.height() * scale->height()));
}

void WidgetPlacement::setLocation(QPointF location) {
    if (location != location_) {
        location_ = location;
        Q_EMIT locationChanged();
    }
    // Runs even for an unchanged location: a drag may have moved the position away, and a size
    // change leaves the centre outdated until this recomputes it.
    locationDidChange();
}

void WidgetPlacement::setPosition(QPointF position) {
    if (position == position_) return;
    position_ = position;
    Q_EMIT positionChanged();
}

void WidgetPlacement::setTargetPosition(std::optional<QPointF> position) {
    if (position == targetPosition_) return;
    targetPosition_ = position;
    Q_EMIT targetPositionChanged();
}

void WidgetPlacement::setResizePosition(std::optional<QPointF> position) {
    if (position == resizePosition_) return;
    resizePosition_ = position;
    Q_EMIT resizePositionChanged();
}

void WidgetPlacement::setSize(QSizeF size) {
    if (size != size_) {
        size_ = size;
        Q_EMIT sizeChanged();
    }
    // Refreshes the render size but not the centre, so callers follow a size change with
    // setLocation.
    sizeDidChange();
}

void WidgetPlacement::setTargetSize(std::optional<QSizeF> size) {
    if (size == targetSize_) return;
    targetSize_ = size;
    Q_EMIT targetSizeChanged();
}

void WidgetPlacement::setResizeSize(std::optional<QSizeF> size) {
    if (size == resizeSize_) return;
    resizeSize_ = size;
    Q_EMIT resizeSizeChanged();
}

void WidgetPlacement::locationDidChange() {
    setPosition(location_ + QPointF(size_.width() / 2, size_.height() / 2));
    reportWidget();
}

void WidgetPlacement::sizeDidChange() {
    renderSize_ = rounded(size_);
    reportWidget();
}

void WidgetPlacement::reportWidget() {
    if (widget_) widget_->notifyChangeDebounced();
}

std::optional<QSizeF> WidgetPlacement::compositionSize() const {
    // Without a widget or a composition there is no frame to measure against, and the range
    // methods below use their fallbacks.
    if (!widget_ || !widget_->composition()) return std::nullopt;
    return widget_->composition()->gridSize();
}

std::pair<double, double> WidgetPlacement::xRange(double width) const {
    // A box 480 wide in a composition 1920 wide may start anywhere from 0 to 1440; one wider than
    // the composition can only start at 0.
    if (auto size = compositionSize()) return {0, std::max(0.0, size->width() - width)};
    // With no composition the present location is the upper bound, so clamping to this range
    // cannot push the box further out.
    return {0, std::max(0.0, location_.x())};
}

std::pair<double, double> WidgetPlacement::yRange(double height) const {
    if (auto size = compositionSize()) return {0, std::max(0.0, size->height() - height)};
    return {0, std::max(0.0, location_.y())};
}

std::pair<double, double> WidgetPlacement::widthLimits() const {
    if (auto size = compositionSize()) return {minimumSide, std::max(minimumSide, size->width())};
    // With no composition both limits are the smallest side, and a size clamped to them becomes
    // exactly that.
    return {minimumSide, minimumSide};
}

std::pair<double, double> WidgetPlacement::heightLimits() const {
    if (auto size = compositionSize()) return {minimumSide, std::max(minimumSide, size->height())};
    return {minimumSide, minimumSide};
}

// Takes the wanted centre of the box. The position follows the pointer exactly, while the target
// shows where the box would land; location_ stays as it was.
void WidgetPlacement::move(QPointF p, std::optional<double> snapInterval) {
    setPosition(p);
    const double hw = size_.width() / 2;
    const double hh = size_.height() / 2;
    if (!snapInterval || !(*snapInterval > 0)) {
        // Without a grid the top-left corner, not the centre, is put on a whole pixel: centre
        // 300.7 with half width 240 gives floor(60.7) + 240 = 300.
        setTargetPosition(QPointF(std::floor(p.x() - hw) + hw, std::floor(p.y() - hh) + hh));
        return;
    }
    const double s = *snapInterval;
    // Tries both edges against the grid and keeps the one that moves the box less. With step 50,
    // centre 300.7 and half 240, the left edge snaps to 50 (centre 290) and the right edge to 550
    // (centre 310); 310 is nearer and wins. A tie goes to the right or bottom edge.
    const auto snap = [s](double centre, double half) {
        const double a = roundHalfAway((centre - half) / s) * s + half;
        const double b = roundHalfAway((centre + half) / s) * s - half;
        return std::abs(centre - a) < std::abs(centre - b) ? a : b;
    };
    // The nearer grid line, also one past the composition's edge: the drop
    // keeps the box inside.
    setTargetPosition(QPointF(snap(p.x(), hw), snap(p.y(), hh)));
}

void WidgetPlacement::endInteraction() {
    setTargetPosition(std::nullopt);
    positionOffset_.reset();
    setResizePosition(std::nullopt);
    setResizeSize(std::nullopt);
    setTargetSize(std::nullopt);
    // Puts the centre back on the stored box, so an abandoned drag returns to where it began.
    setPosition(location_ + QPointF(size_.width() / 2, size_.height() / 2));
}

// Computes the box for an edge or corner dragged to the point edge. It measures from the stored
// location and size, which it leaves alone, so repeated calls during one drag do not add up. Only
// a primary call sets the target values and returns how far the box grew on each axis.
std::optional<QPointF> WidgetPlacement::resize(WidgetResizeDirection d, bool k, bool primary, QPointF edge, double s,
                                               double W, double H) {
    const double lx = location_.x();
    const double ly = location_.y();
    const double w0 = size_.width();
    const double h0 = size_.height();
    const double px = position_.x();
    const double py = position_.y();
    const bool left = movesLeft(d);
    const bool right = movesRight(d);
    const bool top = movesTop(d);
    const bool bottom = movesBottom(d);

    double newLeft = lx;
    double newRight = lx + w0;
    double newTop = ly;
    double newBottom = ly + h0;
    // The dragged edge stops at 0 on one side and at s before the fixed edge on the other. With
    // location 100, width 200 and the pointer at -20, the left edge becomes 0 and the width 300.
    if (left) newLeft = std::min(lx + w0 - s, edge.x() > 0 ? edge.x() : 0);
    if (right) {
        const double xr = std::min(W, edge.x());
        // The right edge stops at W, but the least width s comes last and wins over it.
        newRight = xr <= lx + s ? lx + s : xr;
    }
    if (top) newTop = std::min(ly + h0 - s, edge.y() > 0 ? edge.y() : 0);
    if (bottom) {
        const double yb = std::min(H, edge.y());
        newBottom = yb <= ly + s ? ly + s : yb;
    }

    double w = left ? lx - newLeft + w0 : right ? newRight - lx : w0;
    if (k && (left || right)) w = widthKeepingAspectRatio(d, w, s, H);
    double h;
    // On a corner the height follows from the width, which has already been limited by the room
    // available. The test for zero keeps the division defined.
    if (k && (top || bottom) && w0 != 0) {
        h = w / w0 * h0;
    } else {
        h = top ? ly - newTop + h0 : bottom ? newBottom - ly : h0;
    }
    // Keeps the edge opposite the dragged one in place. For the left edge the centre moves by half
    // the growth: centre 200 and width 200 growing to 300 gives centre 150, so the right edge
    // stays at 300.
    const auto centre = [&](double width, double height) {
        const double cx = left ? px - (width - w0) / 2 : right ? lx + width / 2 : px;
        const double cy = top ? py - (height - h0) / 2 : bottom ? ly + height / 2 : py;
        return QPointF(cx, cy);
    };
    const QPointF c = centre(w, h);
    setResizeSize(QSizeF(w, h));
    setResizePosition(c);
    if (!primary) return std::nullopt;

    QSizeF target(w, h);
    QPointF targetCentre = c;
    // Snapping is left out when the aspect ratio is kept, since rounding each edge by itself would
    // distort it.
    if (!k && s > 0) {
        // A grid line past the composition's edge, or one that leaves less
        // than the smallest side, is not where the edge can land.
        const auto onGrid = [s](double edge, double lo, double hi) {
            return clampSafe(roundHalfAway(edge / s) * s, lo, hi);
        };
        const double sw = right  ? onGrid(newRight, lx + minimumSide, W) - lx
                          : left ? (lx + w0) - onGrid(newLeft, 0, lx + w0 - minimumSide)
                                 : w0;
        const double sh = bottom ? onGrid(newBottom, ly + minimumSide, H) - ly
                          : top  ? (ly + h0) - onGrid(newTop, 0, ly + h0 - minimumSide)
                                 : h0;
        target = QSizeF(sw, sh);
        // The centre has to be computed again from the snapped size, or the fixed edge would
        // shift.
        targetCentre = centre(sw, sh);
    }
    setTargetSize(target);
    setTargetPosition(targetCentre);
    // Growth is positive on either side: a left edge going from 100 to 0 and a right edge going
    // 100 further out both give 100.
    const double dx = left ? lx - (targetCentre.x() - target.width() / 2) : right ? target.width() - w0 : 0;
    const double dy = top ? ly - (targetCentre.y() - target.height() / 2) : bottom ? target.height() - h0 : 0;
    return QPointF(dx, dy);
}

double WidgetPlacement::widthKeepingAspectRatio(WidgetResizeDirection d, double pw, double minimum, double H) const {
    const double w0 = size_.width();
    const double h0 = size_.height();
    // A box without area has no ratio, so the proposed width is returned as it is and the
    // divisions below are avoided.
    if (w0 <= 0 || h0 <= 0) return pw;
    // The room is measured from the edge that stays fixed: from the bottom edge up to 0 for the
    // top directions, otherwise from the top edge down to H.
    const double room = movesTop(d) ? location_.y() + h0 : H - location_.y();
    double height = pw / w0 * h0;
    height = std::min(height, room);
    // Applied after the cap by room, so the minimum wins if the two conflict. A 480 x 240 box
    // asked for width 600 wants height 300; with room for 250 it gets width 500.
    height = std::max(height, minimum);
    return std::floor(height / h0 * w0);
}

void WidgetPlacement::endResize() {
    // The snapped target is preferred, and the raw resize values serve when no target was set. If
    // either the centre or the size is missing, nothing is changed.
    const auto centre = targetPosition_ ? targetPosition_ : resizePosition_;
    const auto pending = targetSize_ ? targetSize_ : resizeSize_;
    if (!centre || !pending) return;
    const auto [wlo, whi] = widthLimits();
    const auto [hlo, hhi] = heightLimits();
    // The size must be set first, because the top-left corner and the allowed range below are
    // worked out from the clamped size.
    setSize(QSizeF(clampSafe(pending->width(), wlo, whi), clampSafe(pending->height(), hlo, hhi)));
    const QPointF topLeft = *centre - QPointF(size_.width() / 2, size_.height() / 2);
    setLocation(QPointF(clampSafe(topLeft.x(), 0, xRange(size_.width()).second),
                        clampSafe(topLeft.y(), 0, yRange(size_.height()).second)));
    endInteraction();
}

// Fits a requested size to the limits and then moves the box back inside the composition. A
// requested height of 0 has no usable ratio and takes the plain path.
void WidgetPlacement::setSize(QSizeF requested, bool keepingAspectRatio) {
    const auto [wlo, whi] = widthLimits();
    const auto [hlo, hhi] = heightLimits();
    double width;
    double height;
    if (!keepingAspectRatio || !(requested.height() != 0)) {
        width = clampSafe(requested.width(), wlo, whi);
        height = clampSafe(requested.height(), hlo, hhi);
    } else {
        const double r = requested.width() / requested.height();
        double t = clampSafe(requested.width(), wlo, whi);
        double v = t / r;
        // The width is tried first, and if its height does not fit, the height leads. In a 1920 x
        // 1080 composition a request for 2000 x 2000 gives 1920 x 1920, which is too tall, and
        // ends as 1080 x 1080.
        if (v < hlo || v > hhi) {
            v = clampSafe(requested.height(), hlo, hhi);
            t = r * v;
        }
        // This last clamp matters when no size within the limits has the ratio; the limits then
        // win over the ratio.
        width = clampSafe(t, wlo, whi);
        height = clampSafe(v, hlo, hhi);
    }
    setSize(QSizeF(width, height));
    setLocation(QPointF(clampSafe(location_.x(), 0, xRange(size_.width()).second),
                        clampSafe(location_.y(), 0, yRange(size_.height()).second)));
}

void WidgetPlacement::scale(double x, double y) {
    const QSizeF next(std::max(minimumSide, size_.width() * x), std::max(minimumSide, size_.height() * y));
    // The location is scaled before the size, because setSize ends by clamping the location; in
    // the other order the scaled location would be left unclamped.
    setLocation(QPointF(location_.x() * x, location_.y()));
    setLocation(QPointF(location_.x(), location_.y() * y));
    setSize(next, false);
}

// Moves the box when the composition changes size, so that it keeps its distance to the anchored
// edge or corner. Growing from 1920 x 1080 to 2560 x 1440 shifts it by (640, 360) for bottomRight,
// by (320, 180) for center and not at all for topLeft.
void WidgetPlacement::reposition(CompositionScaleDirection anchor, QSizeF from, QSizeF to) {
    const double dW = to.width() - from.width();
    const double dH = to.height() - from.height();
    double ax = 0;
    double ay = 0;
    switch (anchor) {
    case CompositionScaleDirection::top: ax = dW / 2; break;
    case CompositionScaleDirection::bottom: ax = dW / 2; ay = dH; break;
    case CompositionScaleDirection::left: ay = dH / 2; break;
    case CompositionScaleDirection::right: ax = dW; ay = dH / 2; break;
    case CompositionScaleDirection::topLeft: break;
    case CompositionScaleDirection::topRight: ax = dW; break;
    case CompositionScaleDirection::bottomLeft: ay = dH; break;
    case CompositionScaleDirection::bottomRight: ax = dW; ay = dH; break;
    case CompositionScaleDirection::center: ax = dW / 2; ay = dH / 2; break;
    }
    // A box larger than the new composition is cut to it first, so that the clamping below has a
    // range to work with.
    const QSizeF limited(std::min(size_.width(), to.width()), std::min(size_.height(), to.height()));
    // When the composition shrinks the shift is negative: x 100 with a shift of -640 stops at 0.
    const double x = std::min(std::max(to.width() - limited.width(), 0.0), std::max(location_.x() + ax, 0.0));
    const double y = std::min(std::max(to.height() - limited.height(), 0.0), std::max(location_.y() + ay, 0.0));
    setLocation(QPointF(x, location_.y()));
    setLocation(QPointF(location_.x(), y));
    setSize(limited, false);
}

// Lines the box up with the reference along one axis and keeps its size. For center, a reference
// at 100 of width 400 and a box of width 200 give x = 200.
void WidgetPlacement::align(CompositionAlignment alignment, const WidgetPlacement& reference, QSizeF within) {
    const QPointF r = reference.location();
    const QSizeF rs = reference.size();
    const double w = size_.width();
    const double h = size_.height();
    double x = location_.x();
    double y = location_.y();
    switch (alignment) {
    case CompositionAlignment::leading: x = r.x(); break;
    case CompositionAlignment::center: x = r.x() + (rs.width() - w) / 2; break;
    case CompositionAlignment::trailing: x = r.x() + rs.width() - w; break;
    case CompositionAlignment::top: y = r.y(); break;
    case CompositionAlignment::middle: y = r.y() + (rs.height() - h) / 2; break;
    case CompositionAlignment::bottom: y = r.y() + rs.height() - h; break;
    }
    // Both axes are clamped, including the one the alignment did not touch, so a box that lay
    // outside is brought in as well.
    x = std::min(std::max(within.width() - w, 0.0), std::max(x, 0.0));
    y = std::min(std::max(within.height() - h, 0.0), std::max(y, 0.0));
    setLocation(QPointF(x, y));
}

void WidgetPlacement::encode(nlohmann::ordered_json& object) const {
    // Only the location and size are stored; the centre and render size are derived from them
    // again by the constructor.
    object["location"] = nlohmann::ordered_json::array(
        {stored::number(location_.x(), "location"), stored::number(location_.y(), "location")});
    object["size"] = nlohmann::ordered_json::array(
        {stored::number(size_.width(), "size"), stored::number(size_.height(), "size")});
}

std::pair<QPointF, QSizeF> WidgetPlacement::decode(const nlohmann::ordered_json& object) {
    const auto pair = [&](const char* key) {
        const auto& array = stored::toArray(stored::require(object, key), key);
        // Exactly two numbers are needed; a shorter or longer list fails the widget instead of
        // being filled up or cut.
        if (array.size() != 2) throw StoredValueError(std::string("\"") + key + "\" does not hold two numbers.");
        return std::pair(stored::toDouble(array[0], key), stored::toDouble(array[1], key));
    };
    // Any numbers: a widget off the frame's edge is clipped where it is
    // drawn, and the handlers see a size below zero as no area.
    const auto [x, y] = pair("location");
    const auto [w, h] = pair("size");
    return {QPointF(x, y), QSizeF(w, h)};
}

} // namespace kestrin
