#pragma once

#include "models/layout/widgets/WidgetPlacement.h"
#include "views/common/ViewMotion.h"
#include "views/composition/WidgetView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QUuid>
#include <QWidget>

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace kestrin {

class Composition;
class SceneViewModel;
class Widget;

// The widgets layer of the composition canvas, with the editing grid under
// it: one box per widget (list order, later over earlier), the resize areas
// of the selected ones and the snap targets of a move or resize. Clicks
// change the scene model's selection; drags move every selected widget
// together inside the composition, or resize them; the live geometry stays
// in the placements and the stored location and size change only when the
// press is released, so a drag is one change of the document. A press on no
// widget is left to the canvas below. Its origin is the composition's
// top-left corner at m canvas points per pixel. What it draws travels to
// the placements' geometry: a snap target and the widgets that follow a
// resize glide there, a drop eases onto its target, a click's selection
// springs; presses hit the geometry itself. Main thread.
class WidgetsLayout : public QWidget {
    Q_OBJECT
public:
    // The smoothed pointer speed above which targets are hidden (points per second).
    static constexpr double targetsSpeedLimit = 300;

    WidgetsLayout(SceneViewModel& scene, QWidget* parent = nullptr);
    ~WidgetsLayout() override;

    void setComposition(Composition* composition);
    Composition* composition() const { return composition_; }
    // Zoom, points per pixel at zoom 1, the reference modifier of the corner
    // radius, and the snap pitch (none: no division active, nothing shown).
    void setMetrics(double zoom, double sizeModifier, double referenceSizeModifier, std::optional<double> snapInterval);
    double zoom() const { return zoom_; }
    double modifier() const { return sizeModifier_ * zoom_; }
    double cornerRadius() const;
    std::optional<double> snapInterval() const { return snapInterval_; }
    double targetsOpacity() const { return targetsOpacity_; }
    // The targets' opacity as drawn now, on its way to targetsOpacity().
    double shownTargetsOpacity() const;
    // The whole layer fades in and out with the layout.
    void setLayerOpacity(double opacity);
    static constexpr double handleWidth = 8;
    static constexpr double referenceCornerRadius = 20;

    // The canvas frame of a widget's box (its live geometry).
    QRectF boxFrame(const Widget& widget) const;
    // Where the box is drawn now, on its way to boxFrame().
    QRectF shownBoxFrame(const Widget& widget) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Resize {
        std::shared_ptr<Widget> widget;
        WidgetResizeDirection direction;
        std::optional<QPointF> startLocation;
    };
    void rewire();
    // The topmost of what lies under a point: a selected widget's handle or a box.
    struct Hit {
        std::shared_ptr<Widget> widget;
        std::optional<Resize> resize;
    };
    Hit hitAt(QPointF point) const;
    std::vector<WidgetPlacement*> selectedPlacements() const;
    void click(const std::shared_ptr<Widget>& widget, Qt::KeyboardModifiers modifiers);
    void moveStep(QPointF location, QPointF translation, Qt::KeyboardModifiers modifiers);
    void moveEnd();
    void resizeStep(QPointF translation, Qt::KeyboardModifiers modifiers);
    void resizeEnd();
    void setTargetsOpacity(double opacity);
    // What is drawn of each widget: its box, its snap target (centre and
    // size in composition pixels) and how far it is drawn selected.
    struct Shown {
        Motion* box = nullptr;
        Motion* target = nullptr;
        Motion* selected = nullptr;
        bool targetPresent = false;
        // A target gone while the targets fade out is drawn until they have.
        bool targetFading = false;
    };
    Shown& shownFor(Widget& widget);
    void follow(Widget& widget);
    void followSelection();
    void refreshAnimating();
    bool isDynamic(const QUuid& id) const { return movers_.contains(id) || animating_.contains(id); }
    void repaintDynamic();
    // The grid changes only with the zoom and the composition's size, so
    // it is drawn once into a picture that every repaint of a drag reuses.
    const QImage& gridPicture(QRect area);
    // The part of the layer inside the canvas.
    QRect visibleArea() const;
    // Each widget's box as last drawn, redrawn when its look changes.
    struct BoxKey {
        QSize pixels;
        QSizeF size;
        bool selected;
        bool targets;
        double modifier;
        double cornerRadius;
        QString name;
        bool enabled;
        bool badge;
        QSizeF storedSize;
        friend bool operator==(const BoxKey&, const BoxKey&) = default;
    };
    const QImage& boxPicture(Widget& widget, QSizeF size, const WidgetViewStyle& style);
    void paintBox(QPainter& painter, Widget& widget, QRectF frame, double selected);
    double boxMargin() const;
    WidgetViewStyle styleFor(const Widget& widget) const;
    void paintGroup(QPainter& painter, Widget& widget);
    void invalidate();
    void beginMoving();
    QRegion moverRegion() const;
    void endMoving();
    bool isSelected(const QUuid& id) const;

    SceneViewModel& scene_;
    QPointer<Composition> composition_;
    std::vector<QMetaObject::Connection> connections_;
    double zoom_ = 1;
    double sizeModifier_ = 0;
    double referenceSizeModifier_ = 0;
    std::optional<double> snapInterval_;
    double targetsOpacity_ = 0;
    QImage gridPicture_;
    std::map<std::pair<QUuid, bool>, std::pair<BoxKey, QImage>> boxes_;
    QImage blend_;
    std::map<QUuid, Shown> shown_;
    Motion shownTargets_;
    std::set<QUuid> animating_;
    double layerOpacity_ = 1;
    // The widgets a drag moves or resizes, and the still pictures around them.
    std::set<QUuid> movers_;
    bool staticDirty_ = true;
    QImage below_;
    QImage above_;
    bool aboveEmpty_ = true;
    QRegion lastMoverRegion_;
    std::tuple<QRect, double, double, QSizeF, qreal> gridKey_;
    QRect staticArea_;

    // The press under way.
    std::shared_ptr<Widget> pressed_;
    std::optional<Resize> resize_;
    QPointF pressPoint_;
    bool dragged_ = false;
    bool doubleClicked_ = false;
    std::optional<QPointF> startLocation_;
    // The pointer's smoothed speed, kept from one drag to the next.
    QPointF lastDragPosition_;
    QElapsedTimer lastDragTime_;
    double lastVelocity_ = 0;
};

} // namespace kestrin
