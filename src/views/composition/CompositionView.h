#pragma once

#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/ScrollWheelHandler.h"
#include "views/common/ViewMotion.h"
#include "views/composition/CanvasTransform.h"

#include <QFrame>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;

class QLabel;
class QToolButton;

namespace kestrin {

class ArrangeActions;
class CameraViewContainer;
class Composition;
class SceneViewModel;
class WidgetsLayout;

// The canvas's zoom and pan, owned by the container so that the gestures
// and the zoom control act on one state. changed() follows every write.
class CompositionCanvasState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    double zoom() const { return zoom_; }
    const CanvasTransform& transform() const { return transform_; }
    const CanvasTransform& lastTransform() const { return lastTransform_; }
    QSizeF containerSize() const { return containerSize_; }
    QSizeF cameraViewSize() const { return cameraViewSize_; }
    void setCameraViewSize(QSizeF size);
    void setContainerSize(QSizeF size);
    // The transform shown now, with its zoom.
    void show(const CanvasTransform& transform);
    // Shown and settled; the scroll wheel's base starts again.
    void commit(const CanvasTransform& transform);
    // Back into the limits; a recorded transform other than the identity wins.
    void settle(std::optional<CanvasTransform> recorded = std::nullopt);
    // The base the wheel pans from while a scroll is under way; the identity otherwise.
    const CanvasTransform& scrollTransform() const { return scrollTransform_; }
    void setScrollTransform(const CanvasTransform& transform) { scrollTransform_ = transform; }

    // The zoom control's three buttons.
    void zoomToFit();
    void zoomOut();
    void zoomIn();
    void setZoom(double target);

Q_SIGNALS:
    void changed();

private:
    double zoom_ = 1;
    CanvasTransform transform_;
    CanvasTransform lastTransform_;
    CanvasTransform scrollTransform_;
    QSizeF containerSize_{0, 0};
    QSizeF cameraViewSize_{0, 0};
};

// The editing canvas: the camera picture zoomed and panned by the shared
// transform, and over the zoomed picture the grid and widgets layer while
// the layout is shown. The empty canvas pans when dragged (while zoomed),
// zooms to 4 and back on a double click, clears the widgets page's
// selection on a click that no second click follows; a pinch and
// Control-wheel zoom about the pointer and the plain wheel pans while
// zoomed. The state changes at once; the picture and the layer travel to it
// with the motion the change was made under. Main thread.
class CompositionView : public QWidget {
    Q_OBJECT
public:
    CompositionView(CameraViewContainer* camera, SceneViewModel& scene, CompositionCanvasState& state,
                    QWidget* parent = nullptr);

    void setMode(CompositionViewMode mode);
    void setComposition(Composition* composition);
    bool isCanvasInteractive() const;
    // How far, in points, the pointer goes before a press is a drag.
    static constexpr double dragDistance = 10;
    WidgetsLayout* widgetsLayout() const { return layout_; }
    // Canvas points per composition pixel at zoom 1.
    double cameraViewRelativeSize() const { return relativeSize_; }
    // The picture's frame at zoom 1, in this view.
    QRectF baseFrame() const;
    // The transform drawn now, on its way to the state's.
    CanvasTransform shownTransform() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The state or the layout's presence changed: the picture and the layer
    // set off towards it.
    void relayout();
    // Lays the picture and the layer out as shown now.
    void place();
    void measure();
    void resetTransform();

    SceneViewModel& scene_;
    CompositionCanvasState& state_;
    CameraViewContainer* camera_;
    WidgetsLayout* layout_;
    QPointer<Composition> composition_;
    QMetaObject::Connection gridConnection_;
    CompositionViewMode mode_ = CompositionViewMode::combined;
    double relativeSize_ = 0;
    double referenceRelativeSize_ = 0;
    CanvasTransform magnifyValidTransform_;
    // The transform drawn (a, d, tx, ty) and the layer's opacity.
    Motion shown_;
    Motion overlay_;
    bool overlayWanted_ = false;
    // A click on the empty canvas counts once no second click follows it.
    QTimer tap_;
    // The empty-canvas press.
    std::optional<QPointF> pressPoint_;
    // The pointer went the drag distance: no tap, whether or not it pans.
    bool dragged_ = false;
    bool panning_ = false;
    // The pinch under way: its magnification so far and where it began, in
    // the picture's frame.
    double pinch_ = 1;
    QPointF pinchAnchor_;
    // Settles phase-less wheel input once the wheel has been quiet.
    void settleWheel();
    ScrollWheelHandler wheel_;
    std::optional<CanvasTransform> wheelRecorded_;
};

// The zoom strip: actual size, zoom out, the zoom as a percentage, zoom in.
class ZoomControl : public QFrame {
    Q_OBJECT
public:
    ZoomControl(CompositionCanvasState& state, double size, QWidget* parent = nullptr);
    QToolButton* fitButton() const { return fit_; }
    QToolButton* zoomOutButton() const { return out_; }
    QToolButton* zoomInButton() const { return in_; }
    QLabel* zoomLabel() const { return label_; }
    static QString zoomText(double zoom, const QLocale& locale = QLocale());

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    CompositionCanvasState& state_;
    QToolButton* fit_;
    QToolButton* out_;
    QLabel* label_;
    QToolButton* in_;
};

// A floating panel of icon buttons for a row of arrange commands.
class ArrangeControl : public QFrame {
    Q_OBJECT
public:
    ArrangeControl(const std::vector<QAction*>& actions, double size, QWidget* parent = nullptr);
};

// The floating controls along the bottom of the canvas: align, distribute
// and z-order panels and the zoom strip in one row, or the arrange panels
// stacked at the left where the row does not fit. Clicks between the panels
// reach the canvas. Nothing shows without an active composition or outside
// the combined mode.
class CompositionControlsOverlay : public QWidget {
    Q_OBJECT
public:
    CompositionControlsOverlay(ArrangeActions& arrange, CompositionCanvasState& state, double controlSize,
                               QWidget* parent = nullptr);
    void setShown(bool composition, CompositionViewMode mode);
    bool stacked() const { return stacked_; }
    ZoomControl* zoomControl() const { return zoom_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    ArrangeControl* align_;
    ArrangeControl* distribute_;
    ArrangeControl* zOrder_;
    ZoomControl* zoom_;
    bool stacked_ = false;
};

// The main window's canvas: owns the zoom and pan state, the canvas and the
// floating controls, which show while the layout does; follows the active
// composition. Main thread.
class CompositionViewContainer : public QWidget {
    Q_OBJECT
public:
    CompositionViewContainer(CameraViewContainer* camera, SceneViewModel& scene, ArrangeActions& arrange,
                             QWidget* parent = nullptr);
    void setComposition(Composition* composition);
    CompositionCanvasState& state() { return state_; }
    CompositionView* canvas() const { return view_; }
    CompositionControlsOverlay* controls() const { return overlay_; }
    static constexpr double controlSize = 16;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshControls();
    void showControls();
    SceneViewModel& scene_;
    CompositionCanvasState state_;
    Motion controlsFade_;
    CompositionView* view_;
    CompositionControlsOverlay* overlay_;
    QPointer<Composition> composition_;
};

} // namespace kestrin
