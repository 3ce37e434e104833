/*
 * Shows the camera picture and the widget layer on a canvas that can be zoomed and panned, with
 * floating arrange and zoom controls on top. Mouse, pinch, wheel and zoom buttons all write to one
 * shared canvas state. Its changed signal makes the view send a motion value towards the new
 * transform, and each step of that motion places the camera and the layer. A gesture shows
 * provisional transforms built on the last committed one and ends by settling, which commits a
 * transform within the limits. The animation is chosen by the WithMotion scope open when the state
 * changes.
 */
#include "views/composition/CompositionView.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionSymbols.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/composition/WidgetsLayout.h"
#include "views/main/CameraViewContainer.h"
#include "views/main/ResolutionContainer.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// How the canvas travels: after a gesture it springs back into its limits,
// a drag or a wheel pan follows on a spring, the zoom buttons spring to
// their zoom, and a fit, a double click and hiding the layout glide there.
MotionCurve settleMotion() { return MotionCurve::spring(0.1, 0.85); }
MotionCurve dragMotion() { return MotionCurve::spring(0.15, 0.85); }
MotionCurve zoomMotion() { return MotionCurve::spring(0.15, 0.85); }
MotionCurve glideMotion() { return MotionCurve::linear(0.15); }

// The order is a contract with shownTransform, which reads the four numbers back by index; the two
// skew terms are left out and come back as zero.
std::vector<double> shownValues(const CanvasTransform& t) { return {t.a, t.d, t.tx, t.ty}; }

} // namespace

// ---- Canvas state ----

void CompositionCanvasState::setCameraViewSize(QSizeF size) {
    // An unchanged size emits nothing, so repeated measuring causes no further layout.
    if (size == cameraViewSize_) return;
    cameraViewSize_ = size;
    Q_EMIT changed();
}

void CompositionCanvasState::setContainerSize(QSizeF size) {
    if (size == containerSize_) return;
    containerSize_ = size;
    // New limits may leave the current shift outside them, so the transform is settled again
    // rather than only announced.
    settle();
}

// Provisional: lastTransform_ stays put, so a running gesture can keep computing from where it
// began.
void CompositionCanvasState::show(const CanvasTransform& t) {
    transform_ = t;
    zoom_ = t.scale();
    Q_EMIT changed();
}

// Makes the transform the base of the next gesture. Clearing scrollTransform_ matters too, as the
// next wheel pan would otherwise carry on from the old pan.
void CompositionCanvasState::commit(const CanvasTransform& t) {
    transform_ = t;
    lastTransform_ = t;
    scrollTransform_ = {};
    zoom_ = t.scale();
    Q_EMIT changed();
}

void CompositionCanvasState::settle(std::optional<CanvasTransform> recorded) {
    WithMotion motion(settleMotion());
    // A recorded transform keeps the shift it had when the zoom reached its
    // limit; it is still kept over the container like any other.
    const CanvasTransform& from = recorded && !recorded->isIdentity() ? *recorded : transform_;
    commit(settledCanvasTransform(from, containerSize_, cameraViewSize_));
}

void CompositionCanvasState::zoomToFit() {
    WithMotion motion(glideMotion());
    commit(CanvasTransform::identity());
}
void CompositionCanvasState::zoomOut() { setZoom(canvasZoomOutTarget(zoom_)); }
void CompositionCanvasState::zoomIn() { setZoom(canvasZoomInTarget(zoom_)); }

// Starts from the committed transform, not a provisional one, and commits at once, so there is no
// settling afterwards.
void CompositionCanvasState::setZoom(double target) {
    WithMotion motion(zoomMotion());
    commit(zoomedCanvasTransform(lastTransform_, zoom_, target, containerSize_, cameraViewSize_));
}

// ---- Canvas ----

CompositionView::CompositionView(CameraViewContainer* camera, SceneViewModel& scene, CompositionCanvasState& state,
                                 QWidget* parent)
    : QWidget(parent), scene_(scene), state_(state), camera_(camera) {
    setObjectName("compositionView");
    // Zoomed in, the picture and the widgets reach past the view, which pans over them.
    setProperty("kestrinPansContent", true);
    setFocusPolicy(Qt::ClickFocus);
    // Reparenting hands the camera widget to this view and also hides it, so it has to be shown
    // again.
    camera_->setParent(this);
    camera_->show();
    layout_ = new WidgetsLayout(scene_, this);
    layout_->hide();
    shown_.setObjectName("canvasTransformMotion");
    shown_.setParent(this);
    // The motion starts at the present transform; a start from anywhere else would show as a
    // movement when the view first appears.
    shown_.jump(shownValues(state_.transform()));
    shown_.onStep([this] { place(); });
    overlay_.setObjectName("canvasLayoutMotion");
    overlay_.setParent(this);
    overlay_.jump({0});
    overlay_.onStep([this] { place(); });
    connect(&state_, &CompositionCanvasState::changed, this, &CompositionView::relayout);
    connect(&scene_, &SceneViewModel::isLayoutVisibleChanged, this, [this] {
        // The layer comes and goes with the change's own motion, the picture glides home.
        relayout();
        if (!scene_.isLayoutVisible()) {
            WithMotion glide(glideMotion());
            // The commit runs relayout a second time, now with the glide. overlayWanted_ is
            // already up to date by then, so the layer keeps the motion it was given above.
            state_.commit(CanvasTransform::identity());
        }
    });
    // A click clears the selection only after the double-click interval has passed, which gives a
    // second click time to cancel it.
    tap_.setSingleShot(true);
    tap_.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&tap_, &QTimer::timeout, &scene_, &SceneViewModel::clearSettingsWidgetsItems);
}

void CompositionView::setMode(CompositionViewMode mode) {
    mode_ = mode;
    camera_->setMode(mode);
    relayout();
}

void CompositionView::setComposition(Composition* composition) {
    // An absent composition counts as size (-1, -1).
    const QSizeF oldSize = composition_ ? composition_->gridSize() : QSizeF(-1, -1);
    // Without this, a grid change in the previous composition would still reset the canvas.
    disconnect(gridConnection_);
    composition_ = composition;
    camera_->setComposition(composition);
    layout_->setComposition(composition);
    if (composition_) {
        gridConnection_ = connect(composition_, &Composition::gridSizeChanged, this, &CompositionView::resetTransform);
    }
    const QSizeF newSize = composition_ ? composition_->gridSize() : QSizeF(-1, -1);
    if (oldSize != newSize) resetTransform();
    else relayout();
}

// Jumps to the unzoomed picture: the empty motion scope covers every layout below, so nothing
// glides between two differently sized grids.
void CompositionView::resetTransform() {
    magnifyValidTransform_ = {};
    WithMotion none(std::nullopt);
    state_.commit(CanvasTransform::identity());
    measure();
    // Needed even when the measured size is unchanged, because the ratios set by measure reach the
    // layer only through a new placement.
    relayout();
}

bool CompositionView::isCanvasInteractive() const {
    switch (mode_) {
    case CompositionViewMode::edit: return true;
    case CompositionViewMode::preview: return false;
    case CompositionViewMode::combined: return scene_.isLayoutVisible();
    }
    return false;
}

// The picture's frame before zoom and pan. Gesture anchors are measured from its top left corner.
QRectF CompositionView::baseFrame() const {
    std::optional<Resolution> resolution;
    if (composition_) resolution = composition_->resolution();
    return ResolutionContainer::frame(QRectF(rect()), resolution, mode_);
}

// Callers have to place the view afterwards: setCameraViewSize may already trigger a layout, but
// that happens before the two ratios below are updated.
void CompositionView::measure() {
    const QSizeF size = baseFrame().size();
    state_.setCameraViewSize(size);
    // A grid without width would divide by zero, so the earlier ratios stay. With a frame 960 wide
    // and a grid 3840 wide they become 0.25 and 0.5.
    if (composition_ && composition_->gridSize().width() > 0) {
        relativeSize_ = size.width() / composition_->gridSize().width();
        referenceRelativeSize_ = size.width() / 1920;
    }
}

CanvasTransform CompositionView::shownTransform() const {
    const auto& v = shown_.value();
    return CanvasTransform{v[0], 0, 0, v[1], v[2], v[3]};
}

void CompositionView::relayout() {
    // Read while the state's signal is being delivered, when the scope opened by the caller is
    // still in force.
    const auto motion = WithMotion::current();
    shown_.follow(shownValues(state_.transform()), motion);
    const bool wanted = composition_ && isCanvasInteractive();
    // The fade is redirected only when its target changes; a zoom in the middle of a fade would
    // otherwise replace the fade's motion with its own.
    if (wanted != overlayWanted_) {
        overlayWanted_ = wanted;
        overlay_.follow({wanted ? 1.0 : 0.0}, motion);
    }
    place();
}

void CompositionView::place() {
    const QRectF base = baseFrame();
    const CanvasTransform t = shownTransform();
    // The shift is in view pixels and is not scaled. A base of 800 by 450 at (100, 50) with zoom 2
    // and shift (-400, -225) becomes 1600 by 900 at (-300, -175).
    const QRectF zoomed(base.left() + t.tx, base.top() + t.ty, base.width() * t.scaleX(), base.height() * t.scaleY());
    camera_->setGeometry(zoomed.toAlignedRect());
    const auto spacing = composition_ ? activeZoomDivisionSpacing(composition_->grid(), t.scale()) : std::nullopt;
    // Clamped because a motion may run past its target.
    const double opacity = std::clamp(overlay_.value().front(), 0.0, 1.0);
    // The layer also disappears when no grid spacing applies at this zoom, whatever its opacity.
    const bool overlay = composition_ && spacing && opacity > 0;
    layout_->setMetrics(t.scale(), relativeSize_, referenceRelativeSize_, spacing);
    // A layer on its way out is only drawn.
    layout_->setAttribute(Qt::WA_TransparentForMouseEvents, !overlayWanted_);
    layout_->setLayerOpacity(opacity);
    if (overlay) {
        layout_->setGeometry(zoomed.toAlignedRect());
        // The layer has to lie above the camera, its sibling in this view.
        layout_->raise();
    }
    layout_->setVisible(overlay);
    update();
}

void CompositionView::resizeEvent(QResizeEvent*) {
    // Measuring comes first, so that the placement uses the new ratios.
    measure();
    place();
}

void CompositionView::paintEvent(QPaintEvent*) {
    // In edit mode the parent's background shows through; in the other modes the area around the
    // picture is black.
    if (mode_ == CompositionViewMode::edit) return;
    QPainter(this).fillRect(rect(), Qt::black);
}

void CompositionView::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget.
    if (event->button() != Qt::LeftButton || !isCanvasInteractive()) return event->ignore();
    pressPoint_ = event->position();
    dragged_ = false;
    panning_ = false;
    setFocus(Qt::MouseFocusReason);
}

void CompositionView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressPoint_) return event->ignore();
    // Measured from the press, not from the previous move, and therefore added to the last
    // committed transform further down.
    const QPointF translation = event->position() - *pressPoint_;
    // Stays set until release, so dragging out and back to the starting point is still no tap.
    if (std::hypot(translation.x(), translation.y()) >= dragDistance) dragged_ = true;
    // Unzoomed in combined mode the canvas does not pan, but a drag is still no
    // tap. What is shown decides: a zoom the wheel has not settled yet pans.
    const bool allowed = !(mode_ == CompositionViewMode::combined && state_.transform().isIdentity());
    if (!panning_ && allowed && dragged_) panning_ = true;
    if (!panning_) return;
    const CanvasTransform& now = state_.transform();
    WithMotion spring(dragMotion());
    // The drag is divided by the current scale: at zoom 2, a drag of 100 pixels is passed on as
    // 50.
    state_.show(state_.lastTransform().translatedBy(translation.x() / now.scaleX(), translation.y() / now.scaleY()));
}

void CompositionView::mouseReleaseEvent(QMouseEvent* event) {
    // Another button let go while the primary is held ends nothing.
    if (event->button() != Qt::LeftButton) return event->ignore();
    // A double click clears the press point, so the release that follows it ends here and starts
    // no second tap.
    if (!pressPoint_) return;
    // A drag that was not allowed to pan does neither: there is nothing to settle and it is no
    // tap.
    if (panning_) state_.settle();
    else if (!dragged_) tap_.start();
    pressPoint_.reset();
    dragged_ = false;
    panning_ = false;
}

void CompositionView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the primary button's double click zooms, as only its press taps.
    if (event->button() != Qt::LeftButton || !isCanvasInteractive()) return event->ignore();
    const QPointF at = event->position() - baseFrame().topLeft();
    // Toggles: from the unzoomed picture to four times around the pointer, and from any other
    // transform back to the whole picture.
    const CanvasTransform target =
        state_.transform().isIdentity() ? CanvasTransform::zoom(4, at) : CanvasTransform::identity();
    // The second click: the first one was no tap on its own.
    tap_.stop();
    WithMotion glide(glideMotion());
    state_.commit(target);
    pressPoint_.reset();
}

bool CompositionView::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // Swallowed rather than passed on, so a pinch over a canvas that is not interactive has no
    // effect elsewhere either.
    if (!isCanvasInteractive()) return true;
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture: {
        pinch_ = 1;
        // Between the fingers, on the picture's own unzoomed frame.
        pinchAnchor_ = gesture->position() - baseFrame().topLeft();
        // Identity stands for no limit reached yet in this gesture.
        magnifyValidTransform_ = {};
        return true;
    }
    case Qt::ZoomNativeGesture: {
        // Each event carries an increment; the magnification since the start accumulates.
        pinch_ = std::max(0.01, pinch_ * (1 + gesture->value()));
        // The total magnification is applied to the committed transform; applying it to the shown
        // one would count earlier increments again.
        const CanvasTransform next = state_.lastTransform().followedBy(CanvasTransform::zoom(pinch_, pinchAnchor_));
        // Outside edit mode the picture does not shrink below its unzoomed size. The event is
        // dropped, but pinch_ has already taken it in, so pinching back out has to make up for it
        // first.
        if (mode_ != CompositionViewMode::edit && next.scale() < 1) return true;
        state_.show(next);
        // Only the first transform to reach the limit is kept, with its scale cut to at most 4 and
        // its shift untouched. A scale of 5 is multiplied by 0.8. Settling on it ignores how the
        // picture drifted while the fingers went further.
        if (next.scale() >= canvasMaximumZoom && magnifyValidTransform_.isIdentity()) {
            magnifyValidTransform_ = next;
            magnifyValidTransform_.a *= std::min(1.0, 4 / next.scaleX());
            magnifyValidTransform_.d *= std::min(1.0, 4 / next.scaleY());
        }
        return true;
    }
    case Qt::EndNativeGesture:
        state_.settle(magnifyValidTransform_);
        magnifyValidTransform_ = {};
        pinch_ = 1;
        return true;
    default: return QWidget::event(event);
    }
}

// Ends a wheel movement that reports no end of its own; it runs from the debounce once the wheel
// has gone quiet.
void CompositionView::settleWheel() {
    state_.settle(wheelRecorded_);
    wheelRecorded_.reset();
    magnifyValidTransform_ = {};
}

void CompositionView::wheelEvent(QWheelEvent* event) {
    // The pointer position is divided by both sides below.
    if (width() <= 0 || height() <= 0) return;
    const QPointF unit(event->position().x() / width(), event->position().y() / height());
    const bool momentum = event->phase() == Qt::ScrollMomentum;
    // A plain mouse wheel sends events without a phase, so these count as movement, and the
    // debounce stands in for the missing end.
    const bool moving = event->phase() == Qt::NoScrollPhase || event->phase() == Qt::ScrollUpdate;
    const bool ended = event->phase() == Qt::ScrollEnd;
    // Pixel deltas are preferred. Otherwise the angle, given in eighths of a degree, becomes
    // degrees: a usual notch of 120 gives 15.
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 8 : QPointF(event->pixelDelta());
    const QSizeF v = state_.cameraViewSize();
    if ((event->modifiers() & Qt::ControlModifier) && isCanvasInteractive()) {
        if (moving && !momentum) {
            // A negative delta zooms in, a positive one out.
            const double factor = delta.y() < 0 ? 1.05 : 0.95;
            // Each event is one fixed step on the transform now shown, unlike the pinch, which
            // reapplies its total to the committed one. Two steps in give 1.1025.
            const CanvasTransform next =
                state_.transform().followedBy(CanvasTransform::zoom(factor, {unit.x() * v.width(), unit.y() * v.height()}));
            const double s = next.scale();
            if (mode_ != CompositionViewMode::edit && s < 1) return;
            state_.show(next);
            if (s >= canvasMaximumZoom && magnifyValidTransform_.isIdentity()) {
                magnifyValidTransform_ = next;
                magnifyValidTransform_.a *= std::min(1.0, 4 / next.scaleX());
                magnifyValidTransform_.d *= std::min(1.0, 4 / next.scaleY());
            }
            if (event->phase() == Qt::NoScrollPhase) {
                // Kept apart for the delayed call; it may be identity, which settle treats as no
                // recording.
                wheelRecorded_ = magnifyValidTransform_;
                wheel_.debounce([this] { settleWheel(); });
            }
        } else if (ended) {
            state_.settle(magnifyValidTransform_);
            magnifyValidTransform_ = {};
        }
        return;
    }
    // An unzoomed picture does not pan with the wheel.
    if (state_.transform().isIdentity()) return;
    if (moving && !momentum) {
        // Deltas are increments, so each one builds on the previous pan. The first starts from the
        // committed transform, because every commit clears scrollTransform_.
        const CanvasTransform base =
            state_.scrollTransform().isIdentity() ? state_.lastTransform() : state_.scrollTransform();
        const CanvasTransform next = base.translatedBy(delta.x(), delta.y());
        {
            WithMotion spring(dragMotion());
            state_.show(next);
        }
        state_.setScrollTransform(next);
        if (event->phase() == Qt::NoScrollPhase) {
            // A pan after a zoom discards the recorded limit; settling on it would throw the pan
            // away.
            wheelRecorded_.reset();
            wheel_.debounce([this] { settleWheel(); });
        }
    } else if (ended) {
        state_.settle();
    }
}

// ---- Floating controls ----

namespace {

void styleGlass(QFrame* frame) {
    frame->setAutoFillBackground(false);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    // In a Qt style sheet the double hyphen stands for the namespace separator, so the rules match
    // these two classes by their full names and renaming either one means changing this text.
    frame->setStyleSheet(QStringLiteral(
        "kestrin--ArrangeControl, kestrin--ZoomControl { background: rgba(236, 236, 240, 215); border-radius: 12px; }"
        "kestrin--ArrangeControl:hover, kestrin--ZoomControl:hover { background: rgba(248, 248, 250, 235); }"
        "QToolButton { border: none; background: transparent; }"
        "QLabel { color: #202024; background: transparent; }"));
}

// The size is truncated to whole pixels, and the icon fills the whole button. Without a focus
// policy a click leaves the keyboard where it was.
QToolButton* iconButton(QWidget* parent, double size) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(int(size), int(size));
    button->setIconSize(QSize(int(size), int(size)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ZoomControl::ZoomControl(CompositionCanvasState& state, double size, QWidget* parent)
    : QFrame(parent), state_(state) {
    setObjectName("zoomControl");
    styleGlass(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The symbols have no hover texts; their spoken names are for screen readers.
    const auto make = [&](const char* name, CanvasSymbol symbol, const char* spoken) {
        auto* button = iconButton(this, size);
        button->setObjectName(name);
        button->setIcon(canvasIcon(symbol));
        button->setAccessibleName(localized(spoken));
        row->addWidget(button);
        return button;
    };
    fit_ = make("zoomFitButton", CanvasSymbol::zoomToFit, "COMPOSITION_ZOOM_TO_FIT_BUTTON_HELP");
    out_ = make("zoomOutButton", CanvasSymbol::zoomOut, "COMPOSITION_ZOOM_OUT_BUTTON_HELP");
    // Equal-width digits: the strip keeps still while the number changes.
    label_ = new TabularDigitsLabel(this);
    label_->setObjectName("zoomLabel");
    QFont font = label_->font();
    // The text follows the button size but does not go below 6 points: size 20 gives 16, size 5
    // would give 4 and gets 6.
    font.setPointSizeF(std::max(6.0, 0.8 * size));
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
    in_ = make("zoomInButton", CanvasSymbol::zoomIn, "COMPOSITION_ZOOM_IN_BUTTON_HELP");
    connect(fit_, &QToolButton::clicked, &state_, &CompositionCanvasState::zoomToFit);
    connect(out_, &QToolButton::clicked, &state_, &CompositionCanvasState::zoomOut);
    connect(in_, &QToolButton::clicked, &state_, &CompositionCanvasState::zoomIn);
    connect(&state_, &CompositionCanvasState::changed, this, &ZoomControl::refresh);
    refresh();
}

QString ZoomControl::zoomText(double zoom, const QLocale& locale) {
    // A gesture may pass the limits before it settles; the label stays within them, so 4.6 is
    // shown as 4 and 0.9 as 1.
    const double shown = std::min(4.0, std::max(1.0, zoom));
    return Percent::text(shown, 0, locale);
}

void ZoomControl::refresh() {
    const double z = state_.zoom();
    // The comparison is exact: a zoom of 1.01 already enables both fit and zoom out.
    fit_->setEnabled(z != 1);
    out_->setEnabled(z != 1);
    in_->setEnabled(z < 4);
    // As wide as the widest zoom, so that the strip keeps its size.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(zoomText(4, locale())) + 4);
    label_->setText(zoomText(z, locale()));
}

void ZoomControl::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The percentage follows the operator's locale when it changes.
    if (event->type() == QEvent::LocaleChange) refresh();
}

ArrangeControl::ArrangeControl(const std::vector<QAction*>& actions, double size, QWidget* parent) : QFrame(parent) {
    styleGlass(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    for (auto* action : actions) {
        auto* button = iconButton(this, size);
        // The button mirrors the shared action, including its enabled state, so the control needs
        // no refresh of its own.
        button->setDefaultAction(action);
        row->addWidget(button);
    }
}

CompositionControlsOverlay::CompositionControlsOverlay(ArrangeActions& arrange, CompositionCanvasState& state,
                                                       double controlSize, QWidget* parent)
    : QWidget(parent) {
    setObjectName("compositionControls");
    std::vector<QAction*> align, distribute, zOrder;
    for (auto a : allCompositionAlignments()) align.push_back(arrange.action(a));
    for (auto d : allCompositionDistributions()) distribute.push_back(arrange.action(d));
    for (auto z : allCompositionZOrders()) zOrder.push_back(arrange.action(z));
    align_ = new ArrangeControl(align, controlSize, this);
    align_->setObjectName("alignControl");
    distribute_ = new ArrangeControl(distribute, controlSize, this);
    distribute_->setObjectName("distributeControl");
    zOrder_ = new ArrangeControl(zOrder, controlSize, this);
    zOrder_->setObjectName("zOrderControl");
    zoom_ = new ZoomControl(state, controlSize, this);
}

void CompositionControlsOverlay::setShown(bool composition, CompositionViewMode mode) {
    const bool shown = composition && mode == CompositionViewMode::combined;
    for (QWidget* w : std::initializer_list<QWidget*>{align_, distribute_, zOrder_, zoom_}) w->setVisible(shown);
    // Has to follow the visibility changes, since the mask is built from the panels that are
    // visible.
    arrange();
}

void CompositionControlsOverlay::resizeEvent(QResizeEvent*) { arrange(); }

void CompositionControlsOverlay::arrange() {
    // The style's own padding around the controls and spacing between them.
    const QStyle* s = style();
    const int left = s->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
    const int right = s->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, this);
    const int bottomPadding = s->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, this);
    const int spacing = s->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    const int columnSpacing = s->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    const QSize a = align_->sizeHint(), d = distribute_->sizeHint(), z = zOrder_->sizeHint(), zm = zoom_->sizeHint();
    // Four spacings leave at least two between the last left panel and the zoom control. Hints of
    // 200, 100, 150 and 180 with spacing 6 and margins of 9 need 672, so a width of 672 still fits
    // one row and 671 stacks.
    const int rowWidth = a.width() + d.width() + z.width() + zm.width() + 4 * spacing + left + right;
    stacked_ = rowWidth > width();
    const int bottom = height() - bottomPadding;
    if (!stacked_) {
        int x = left;
        const int rowHeight = std::max({a.height(), d.height(), z.height(), zm.height()});
        const auto place = [&](QWidget* w, QSize s) {
            // Lower controls are centred on the tallest: a height of 40 in a row of 48 sits 4
            // pixels down.
            w->setGeometry(x, bottom - rowHeight + (rowHeight - s.height()) / 2, s.width(), s.height());
            x += s.width() + spacing;
        };
        place(align_, a);
        place(distribute_, d);
        place(zOrder_, z);
        zoom_->setGeometry(width() - right - zm.width(), bottom - rowHeight + (rowHeight - zm.height()) / 2,
                           zm.width(), zm.height());
    } else {
        int y = bottom;
        // Stacked from the bottom up, so the align panel is the lowest; the zoom control keeps its
        // corner.
        for (auto [w, size] : {std::pair<QWidget*, QSize>{align_, a}, {distribute_, d}, {zOrder_, z}}) {
            y -= size.height();
            w->setGeometry(left, y, size.width(), size.height());
            y -= columnSpacing;
        }
        zoom_->setGeometry(width() - right - zm.width(), bottom - zm.height(), zm.width(), zm.height());
    }
    // Only the panels take the pointer; the canvas gets the rest.
    QRegion region;
    for (QWidget* w : std::initializer_list<QWidget*>{align_, distribute_, zOrder_, zoom_}) {
        if (w->isVisibleTo(this)) region += w->geometry();
    }
    if (region.isEmpty()) region = QRegion(0, 0, 1, 1) - QRegion(0, 0, 1, 1);
    // Qt takes an empty mask as no mask, and the whole overlay would then catch the pointer. One
    // pixel outside the widget masks everything instead.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

// ---- Container ----

CompositionViewContainer::CompositionViewContainer(CameraViewContainer* camera, SceneViewModel& scene,
                                                   ArrangeActions& arrange, QWidget* parent)
    : QWidget(parent), scene_(scene), state_(this) {
    setObjectName("compositionViewContainer");
    // The view and the zoom control inside the overlay share this container's state, which is how
    // the buttons move the canvas without knowing the view.
    view_ = new CompositionView(camera, scene_, state_, this);
    view_->setMode(CompositionViewMode::combined);
    overlay_ = new CompositionControlsOverlay(arrange, state_, controlSize, this);
    controlsFade_.setObjectName("canvasControlsMotion");
    controlsFade_.setParent(this);
    // The fade starts at its end value, so the controls do not fade in when the container is
    // created.
    controlsFade_.jump({scene_.isLayoutVisible() ? 1.0 : 0.0});
    controlsFade_.onStep([this] { showControls(); });
    connect(&scene_, &SceneViewModel::isLayoutVisibleChanged, this, &CompositionViewContainer::refreshControls);
    refreshControls();
}

void CompositionViewContainer::setComposition(Composition* composition) {
    composition_ = composition;
    view_->setComposition(composition);
    refreshControls();
}

void CompositionViewContainer::refreshControls() {
    // The composition decides whether the panels exist on screen at all; the layout's visibility
    // only drives the opacity.
    overlay_->setShown(composition_ != nullptr, CompositionViewMode::combined);
    // The controls come and go with the layout, in the change's motion.
    controlsFade_.follow({scene_.isLayoutVisible() ? 1.0 : 0.0}, WithMotion::current());
    // Applies the pointer setting at once, without waiting for the first step of the fade.
    showControls();
}

void CompositionViewContainer::showControls() {
    const double opacity = std::clamp(controlsFade_.value().front(), 0.0, 1.0);
    overlay_->setVisible(opacity > 0);
    // Follows the layout switch rather than the opacity, so controls that are fading out no longer
    // take clicks.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, !scene_.isLayoutVisible());
    // The effect exists only during a fade. The overlay owns it, and setting a null effect deletes
    // it, so fully shown controls are painted directly.
    if (opacity > 0 && opacity < 1) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(overlay_);
            overlay_->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    } else if (overlay_->graphicsEffect()) {
        overlay_->setGraphicsEffect(nullptr);
    }
    overlay_->raise();
}

void CompositionViewContainer::resizeEvent(QResizeEvent*) {
    view_->setGeometry(rect());
    // The overlay covers the whole view and arranges its panels on its own resize; its mask leaves
    // the rest of the canvas reachable.
    overlay_->setGeometry(rect());
}

} // namespace kestrin
