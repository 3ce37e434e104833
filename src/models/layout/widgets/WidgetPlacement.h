#pragma once

#include "models/layout/composition/CompositionCommands.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <utility>

namespace kestrin {

class Widget;

enum class WidgetResizeDirection { up, down, leading, trailing, upLeading, upTrailing, downLeading, downTrailing };

// The anchor kept when a composition is resized without scaling its widgets.
enum class CompositionScaleDirection { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight, center };

// A widget's box on its composition in composition pixels (origin top-left,
// y down), and the transient state of a drag or resize in the editor. Main
// thread. Observed fields notify only on a real change; assigning location or
// size always runs its follow-up step.
class WidgetPlacement : public QObject {
    Q_OBJECT
public:
    // The smallest side a widget may have.
    static constexpr double minimumSide = 10;

    WidgetPlacement(QUuid id, std::optional<QPointF> location, QSizeF size);
    // A copy's box: with scale factors the source's location and size
    // multiplied by them, without them the source's size at (0, 0).
    static std::unique_ptr<WidgetPlacement> duplicating(const WidgetPlacement& source, QUuid id,
                                                        std::optional<QSizeF> scale);

    Widget* widget() const noexcept { return widget_; }
    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    const QUuid& id() const noexcept { return id_; }

    QPointF location() const noexcept { return location_; }
    void setLocation(QPointF location);
    QPointF position() const noexcept { return position_; }
    void setPosition(QPointF position);
    std::optional<QPointF> targetPosition() const noexcept { return targetPosition_; }
    void setTargetPosition(std::optional<QPointF> position);
    std::optional<QPointF> resizePosition() const noexcept { return resizePosition_; }
    void setResizePosition(std::optional<QPointF> position);
    std::optional<std::pair<double, double>> positionOffset() const noexcept { return positionOffset_; }
    void setPositionOffset(std::optional<std::pair<double, double>> offset) { positionOffset_ = offset; }
    QSizeF size() const noexcept { return size_; }
    void setSize(QSizeF size);
    // The size rounded half away from zero, per side, and no less than 0.
    QSizeF renderSize() const noexcept { return renderSize_; }
    std::optional<QSizeF> targetSize() const noexcept { return targetSize_; }
    void setTargetSize(std::optional<QSizeF> size);
    std::optional<QSizeF> resizeSize() const noexcept { return resizeSize_; }
    void setResizeSize(std::optional<QSizeF> size);

    // The composition's layout size, when the widget belongs to one.
    std::optional<QSizeF> compositionSize() const;

    // Allowed x (y) for a box of the width (height): 0 ... max(0, W - width);
    // without a composition 0 ... max(0, current x).
    std::pair<double, double> xRange(double width) const;
    std::pair<double, double> yRange(double height) const;

    // One drag step towards the proposed centre; no snap interval places on whole pixels.
    void move(QPointF proposedCentre, std::optional<double> snapInterval);
    void endInteraction();

    // One resize step. For the primary placement returns how far the moved
    // edges went outwards.
    std::optional<QPointF> resize(WidgetResizeDirection direction, bool keepingAspectRatio, bool primary,
                                  QPointF edge, double snapInterval, double compositionWidth,
                                  double compositionHeight);
    double widthKeepingAspectRatio(WidgetResizeDirection direction, double proposedWidth, double minimum,
                                   double compositionHeight) const;
    void endResize();

    // Within 10 ... composition size, keeping the box inside the composition.
    void setSize(QSizeF requested, bool keepingAspectRatio);
    void scale(double x, double y);
    void reposition(CompositionScaleDirection anchor, QSizeF from, QSizeF to);
    void align(CompositionAlignment alignment, const WidgetPlacement& reference, QSizeF within);

    // "location" and "size" as two-number arrays in the widget's object.
    void encode(nlohmann::ordered_json& object) const;
    // Any two finite numbers each; refuses a missing member or another
    // kind of value (StoredValueError).
    static std::pair<QPointF, QSizeF> decode(const nlohmann::ordered_json& object);

Q_SIGNALS:
    void locationChanged();
    void positionChanged();
    void targetPositionChanged();
    void resizePositionChanged();
    void sizeChanged();
    void targetSizeChanged();
    void resizeSizeChanged();

private:
    void locationDidChange();
    void sizeDidChange();
    void reportWidget();
    // Limits in which a side may lie; collapsed to the minimum for a
    // composition smaller than it, so a clamp never has lo > hi.
    std::pair<double, double> widthLimits() const;
    std::pair<double, double> heightLimits() const;

    Widget* widget_ = nullptr;
    QUuid id_;
    QPointF location_;
    QPointF position_;
    std::optional<QPointF> targetPosition_;
    std::optional<QPointF> resizePosition_;
    std::optional<std::pair<double, double>> positionOffset_;
    QSizeF size_;
    QSizeF renderSize_;
    std::optional<QSizeF> targetSize_;
    std::optional<QSizeF> resizeSize_;
};

// Half away from zero.
double roundHalfAway(double value) noexcept;
// min(max(value, lo), hi) that stays defined when lo > hi (gives lo).
double clampSafe(double value, double lo, double hi) noexcept;

} // namespace kestrin
