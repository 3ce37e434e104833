#include "views/composition/WidgetsLayout.h"

#include "app/ui/SceneViewModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "views/composition/CompositionGridView.h"
#include "views/composition/WidgetResizeHandle.h"
#include "views/composition/WidgetView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {
constexpr double lowPassFactor = 0.5;

// A snap target and the widgets that follow a resize glide; a drop eases
// onto its target; a click's selection springs.
MotionCurve targetMotion() { return MotionCurve::linear(0.3); }
MotionCurve dropMotion() { return MotionCurve::easeInOut(0.3); }
MotionCurve clickMotion() { return MotionCurve::spring(0.15, 0.85); }

std::vector<double> boxValues(const WidgetPlacement& p) {
    const QPointF centre = p.resizePosition().value_or(p.position());
    const QSizeF size = p.resizeSize().value_or(p.size());
    return {centre.x(), centre.y(), size.width(), size.height()};
}

QRectF frameOf(const std::vector<double>& v, double m) {
    return QRectF((v[0] - v[2] / 2) * m, (v[1] - v[3] / 2) * m, v[2] * m, v[3] * m);
}
} // namespace

WidgetsLayout::WidgetsLayout(SceneViewModel& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName("widgetsLayout");
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    lastDragTime_.start();
    shownTargets_.setObjectName("targetsMotion");
    shownTargets_.setParent(this);
    shownTargets_.jump({0});
    shownTargets_.onStep([this] { repaintDynamic(); });
    connect(&shownTargets_, &QAbstractAnimation::stateChanged, this, &WidgetsLayout::refreshAnimating);
    connect(&scene_, &SceneViewModel::selectedLayoutWidgetIdsChanged, this, &WidgetsLayout::followSelection);
}

WidgetsLayout::~WidgetsLayout() {
    // A motion stopped on its way out reports to no one.
    shownTargets_.disconnect(this);
    for (auto& [id, shown] : shown_) {
        for (auto* motion : {shown.box, shown.target, shown.selected}) {
            motion->disconnect(this);
            delete motion;
        }
    }
}

WidgetsLayout::Shown& WidgetsLayout::shownFor(Widget& widget) {
    auto [it, added] = shown_.try_emplace(widget.id());
    auto& s = it->second;
    if (added) {
        const QString id = widget.id().toString(QUuid::WithoutBraces);
        const auto make = [&](const char* name) {
            auto* motion = new Motion(this);
            motion->setObjectName(QStringLiteral("%1:%2").arg(QLatin1String(name), id));
            motion->onStep([this] { repaintDynamic(); });
            connect(motion, &QAbstractAnimation::stateChanged, this, &WidgetsLayout::refreshAnimating);
            return motion;
        };
        s.box = make("boxMotion");
        s.target = make("targetMotion");
        s.selected = make("selectionMotion");
        auto& p = widget.placement();
        s.box->jump(boxValues(p));
        s.selected->jump({isSelected(widget.id()) ? 1.0 : 0.0});
        if (auto target = p.targetPosition()) {
            const QSizeF size = p.targetSize().value_or(p.size());
            s.target->jump({target->x(), target->y(), size.width(), size.height()});
            s.targetPresent = true;
        }
    }
    return s;
}

void WidgetsLayout::follow(Widget& widget) {
    auto& s = shownFor(widget);
    auto& p = widget.placement();
    s.box->follow(boxValues(p), WithMotion::current());
    if (auto target = p.targetPosition()) {
        const QSizeF size = p.targetSize().value_or(p.size());
        std::vector<double> values{target->x(), target->y(), size.width(), size.height()};
        // A target that just appeared shows where it is; after that it glides.
        if (s.targetPresent) s.target->follow(std::move(values), targetMotion());
        else s.target->jump(std::move(values));
        s.targetPresent = true;
        s.targetFading = false;
    } else if (s.targetPresent) {
        s.targetPresent = false;
        s.targetFading = shownTargetsOpacity() > 0;
    }
}

void WidgetsLayout::followSelection() {
    if (composition_) {
        const auto curve = WithMotion::current();
        for (const auto& widget : composition_->widgets())
            shownFor(*widget).selected->follow({isSelected(widget->id()) ? 1.0 : 0.0}, curve);
    }
    invalidate();
}

void WidgetsLayout::refreshAnimating() {
    const bool fading = shownTargets_.isMoving();
    std::set<QUuid> animating;
    for (auto& [id, s] : shown_) {
        if (!fading && shownTargetsOpacity() <= 0) s.targetFading = false;
        const bool targetShows = fading && (s.targetPresent || s.targetFading);
        if (s.box->isMoving() || s.target->isMoving() || s.selected->isMoving() || targetShows) animating.insert(id);
    }
    if (animating == animating_) return;
    animating_ = std::move(animating);
    invalidate();
}

void WidgetsLayout::repaintDynamic() { update(lastMoverRegion_ + moverRegion()); }

double WidgetsLayout::shownTargetsOpacity() const { return std::clamp(shownTargets_.value().front(), 0.0, 1.0); }

void WidgetsLayout::setLayerOpacity(double opacity) {
    if (opacity == layerOpacity_) return;
    layerOpacity_ = opacity;
    update();
}

void WidgetsLayout::setComposition(Composition* composition) {
    if (composition == composition_) return;
    composition_ = composition;
    rewire();
    invalidate();
}

void WidgetsLayout::rewire() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    // What is drawn of widgets that left goes with them.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (composition_ && composition_->widget(it->first)) {
            ++it;
            continue;
        }
        for (auto* motion : {it->second.box, it->second.target, it->second.selected}) {
            motion->disconnect(this);
            delete motion;
        }
        animating_.erase(it->first);
        it = shown_.erase(it);
    }
    if (!composition_) return;
    const auto repaint = [this] {
        staticDirty_ = true;
        update();
    };
    connections_.push_back(connect(composition_, &Composition::widgetsChanged, this, [this] {
        rewire();
        update();
    }));
    connections_.push_back(connect(composition_, &Composition::gridChanged, this, repaint));
    for (const auto& widget : composition_->widgets()) {
        shownFor(*widget);
        // A change of a widget that is not being moved changes the still picture.
        const auto changed = [this, w = widget.get()] {
            follow(*w);
            if (!isDynamic(w->id())) {
                staticDirty_ = true;
                update();
            } else {
                // A moving widget repaints where it was and where it is.
                repaintDynamic();
            }
        };
        auto* p = &widget->placement();
        for (auto signal : {&WidgetPlacement::positionChanged, &WidgetPlacement::targetPositionChanged,
                            &WidgetPlacement::resizePositionChanged, &WidgetPlacement::sizeChanged,
                            &WidgetPlacement::targetSizeChanged, &WidgetPlacement::resizeSizeChanged}) {
            connections_.push_back(connect(p, signal, this, changed));
        }
        auto* common = &widget->common();
        connections_.push_back(connect(common, &WidgetCommon::nameChanged, this, changed));
        connections_.push_back(connect(common, &WidgetCommon::enabledChanged, this, changed));
    }
}

void WidgetsLayout::setMetrics(double zoom, double sizeModifier, double referenceSizeModifier,
                               std::optional<double> snapInterval) {
    if (zoom == zoom_ && sizeModifier == sizeModifier_ && referenceSizeModifier == referenceSizeModifier_ &&
        snapInterval == snapInterval_)
        return;
    zoom_ = zoom;
    sizeModifier_ = sizeModifier;
    referenceSizeModifier_ = referenceSizeModifier;
    snapInterval_ = snapInterval;
    invalidate();
}

double WidgetsLayout::cornerRadius() const { return std::max(10.0, referenceCornerRadius * referenceSizeModifier_); }

bool WidgetsLayout::isSelected(const QUuid& id) const { return scene_.selectedLayoutWidgetIds().contains(id); }

QRectF WidgetsLayout::boxFrame(const Widget& widget) const {
    const auto& p = const_cast<Widget&>(widget).placement();
    const double m = modifier();
    const QSizeF size = p.resizeSize().value_or(p.size()) * m;
    const QPointF centre = p.resizePosition().value_or(p.position()) * m;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QRectF WidgetsLayout::shownBoxFrame(const Widget& widget) const {
    const auto it = shown_.find(widget.id());
    if (it == shown_.end()) return boxFrame(widget);
    return frameOf(it->second.box->value(), modifier());
}

void WidgetsLayout::invalidate() {
    staticDirty_ = true;
    update();
}

void WidgetsLayout::resizeEvent(QResizeEvent*) { invalidate(); }

WidgetViewStyle WidgetsLayout::styleFor(const Widget& widget) const {
    WidgetViewStyle style;
    style.modifier = modifier();
    style.cornerRadius = cornerRadius();
    style.isSelected = isSelected(widget.id());
    style.targetsOpacity = targetsOpacity_;
    style.handleWidth = handleWidth;
    style.borderWidth = 2;
    style.spacing = this->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    return style;
}

void WidgetsLayout::paintGroup(QPainter& painter, Widget& widget) {
    auto& s = shownFor(widget);
    const double m = modifier();
    if (s.targetPresent || s.targetFading) {
        paintWidgetTarget(painter, frameOf(s.target->value(), m), cornerRadius(),
                          painter.opacity() * shownTargetsOpacity());
    }
    paintBox(painter, widget, shownBoxFrame(widget), std::clamp(s.selected->value().front(), 0.0, 1.0));
}

void WidgetsLayout::paintBox(QPainter& painter, Widget& widget, QRectF frame, double selected) {
    const QPointF at = frame.topLeft() - QPointF(boxMargin(), boxMargin());
    WidgetViewStyle style = styleFor(widget);
    if (selected == 0 || selected == 1) {
        style.isSelected = selected == 1;
        painter.drawImage(at, boxPicture(widget, frame.size(), style));
        return;
    }
    // On the way between the looks: the two pictures mixed by how far it is.
    style.isSelected = false;
    const QImage& off = boxPicture(widget, frame.size(), style);
    style.isSelected = true;
    const QImage& on = boxPicture(widget, frame.size(), style);
    if (blend_.size() != on.size()) blend_ = QImage(on.size(), QImage::Format_ARGB32_Premultiplied);
    blend_.setDevicePixelRatio(on.devicePixelRatio());
    blend_.fill(Qt::transparent);
    QPainter mix(&blend_);
    mix.setCompositionMode(QPainter::CompositionMode_Plus);
    mix.setOpacity(1 - selected);
    mix.drawImage(QPointF(0, 0), off);
    mix.setOpacity(selected);
    mix.drawImage(QPointF(0, 0), on);
    mix.end();
    painter.drawImage(at, blend_);
}

void WidgetsLayout::paintEvent(QPaintEvent*) {
    if (!composition_ || !snapInterval_) return;
    // Everything that does not move during a drag is drawn once into two
    // pictures, under and over the first moving widget in list order; each
    // repaint of the drag then draws those and the moving widgets only.
    const auto& widgets = composition_->widgets();
    // Zoomed in, the layer reaches far past the canvas: the pictures hold
    // only the part that shows.
    const QRect area = visibleArea();
    if (staticDirty_ || area != staticArea_) {
        staticDirty_ = false;
        staticArea_ = area;
        const qreal ratio = devicePixelRatioF();
        for (QImage* picture : {&below_, &above_}) {
            *picture = QImage((area.size() * ratio).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            picture->setDevicePixelRatio(ratio);
            picture->fill(Qt::transparent);
        }
        QPainter below(&below_);
        below.translate(-area.topLeft());
        below.drawImage(area.topLeft(), gridPicture(area));
        QPainter above(&above_);
        above.translate(-area.topLeft());
        bool pastMover = false;
        for (const auto& widget : widgets) {
            if (isDynamic(widget->id())) {
                pastMover = true;
                continue;
            }
            paintGroup(pastMover ? above : below, *widget);
        }
        aboveEmpty_ = !pastMover;
    }
    QPainter painter(this);
    painter.setOpacity(layerOpacity_);
    painter.drawImage(area.topLeft(), below_);
    lastMoverRegion_ = moverRegion();
    if (movers_.empty() && animating_.empty()) return;
    for (const auto& widget : widgets) {
        if (isDynamic(widget->id())) paintGroup(painter, *widget);
    }
    if (!aboveEmpty_) painter.drawImage(area.topLeft(), above_);
    // Pictures of widgets that left the composition go.
    if (boxes_.size() > 2 * widgets.size()) {
        std::erase_if(boxes_, [this](const auto& entry) { return !composition_->widget(entry.first.first); });
    }
}

QRegion WidgetsLayout::moverRegion() const {
    QRegion region;
    if (!composition_) return region;
    const double m = modifier();
    const double margin = boxMargin() + 1;
    for (const auto& widget : composition_->widgets()) {
        if (!isDynamic(widget->id())) continue;
        // Where it is drawn and where it is going.
        for (const QRectF& frame : {shownBoxFrame(*widget), boxFrame(*widget)})
            region += frame.adjusted(-margin, -margin, margin, margin).toAlignedRect();
        const auto it = shown_.find(widget->id());
        if (it != shown_.end() && (it->second.targetPresent || it->second.targetFading))
            region += frameOf(it->second.target->value(), m).adjusted(-1, -1, 1, 1).toAlignedRect();
    }
    return region;
}

void WidgetsLayout::beginMoving() {
    movers_ = scene_.selectedLayoutWidgetIds();
    // The last drop's targets have had their time.
    for (auto& [id, shown] : shown_) shown.targetFading = false;
    invalidate();
}

void WidgetsLayout::endMoving() {
    movers_.clear();
    invalidate();
}

double WidgetsLayout::boxMargin() const { return std::max(2.0, cornerRadius()) + handleWidth; }

const QImage& WidgetsLayout::boxPicture(Widget& widget, QSizeF size, const WidgetViewStyle& style) {
    // Anti-aliased rounded shapes are slow to rasterize; a drag moves boxes
    // whose look does not change, so each box is drawn once per look.
    BoxKey key{size.toSize(), size, style.isSelected, style.targetsOpacity > 0, style.modifier, style.cornerRadius,
               widget.name(), widget.enabled(), widgetShowsConnectionWarning(widget),
               widget.placement().size()};
    auto& entry = boxes_[{widget.id(), style.isSelected}];
    if (entry.second.isNull() || !(entry.first == key)) {
        const qreal ratio = devicePixelRatioF();
        const double margin = boxMargin();
        const QSizeF whole(size.width() + 2 * margin, size.height() + 2 * margin);
        QImage picture((whole * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setFont(font());
        paintWidgetView(painter, QRectF(QPointF(margin, margin), size), widget, style);
        painter.end();
        entry = {std::move(key), std::move(picture)};
    }
    return entry.second;
}

QRect WidgetsLayout::visibleArea() const {
    if (!parentWidget()) return rect();
    return rect() & QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
}

void WidgetsLayout::moveEvent(QMoveEvent*) { update(); }

const QImage& WidgetsLayout::gridPicture(QRect area) {
    const qreal ratio = devicePixelRatioF();
    const auto key = std::tuple{area, zoom_, sizeModifier_, composition_->grid().size(), ratio};
    if (gridPicture_.isNull() || key != gridKey_) {
        gridKey_ = key;
        gridPicture_ = QImage((area.size() * ratio).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        gridPicture_.setDevicePixelRatio(ratio);
        gridPicture_.fill(Qt::transparent);
        QPainter painter(&gridPicture_);
        painter.translate(-area.topLeft());
        paintCompositionGrid(painter, compositionGridPaths(composition_->grid(), zoom_, sizeModifier_, 4.0), 0.4);
    }
    return gridPicture_;
}

// Each widget's group lies over the earlier ones, its handles over its own
// box: a later box covers an earlier widget's handles.
WidgetsLayout::Hit WidgetsLayout::hitAt(QPointF point) const {
    if (!composition_) return {};
    const double m = modifier();
    const auto& widgets = composition_->widgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        const auto& widget = *it;
        if (widget->enabled() && isSelected(widget->id())) {
            auto& p = widget->placement();
            // Framed to the stored size, centred on the live centre.
            const QSizeF size = p.size() * m;
            const QPointF origin = p.position() * m - QPointF(size.width() / 2, size.height() / 2);
            for (const auto& area : widgetResizeHitAreas(size, cornerRadius(), handleWidth)) {
                if (area.contains(point - origin)) return {widget, Resize{widget, area.direction, std::nullopt}};
            }
        }
        if (boxFrame(*widget).contains(point)) return {widget, std::nullopt};
    }
    return {};
}

std::vector<WidgetPlacement*> WidgetsLayout::selectedPlacements() const {
    std::vector<WidgetPlacement*> placements;
    if (!composition_) return placements;
    for (const auto& widget : composition_->widgets()) {
        if (isSelected(widget->id())) placements.push_back(&widget->placement());
    }
    return placements;
}

void WidgetsLayout::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !composition_ || !snapInterval_) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    pressPoint_ = point;
    dragged_ = false;
    doubleClicked_ = false;
    Hit hit = hitAt(point);
    if (hit.resize) {
        resize_ = std::move(hit.resize);
        // A press alone runs one step and lands the edges on the grid.
        resizeStep(QPointF(), event->modifiers());
        event->accept();
        return;
    }
    pressed_ = std::move(hit.widget);
    if (!pressed_) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void WidgetsLayout::mouseMoveEvent(QMouseEvent* event) {
    const QPointF translation = event->position() - pressPoint_;
    if (resize_) {
        resizeStep(translation, event->modifiers());
        return;
    }
    if (!pressed_) {
        event->ignore();
        return;
    }
    dragged_ = true;
    moveStep(event->position(), translation, event->modifiers());
}

void WidgetsLayout::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (resize_) {
        resizeEnd();
        resize_.reset();
        return;
    }
    if (!pressed_) {
        event->ignore();
        return;
    }
    if (dragged_) moveEnd();
    else if (!doubleClicked_) click(pressed_, event->modifiers());
    pressed_.reset();
    dragged_ = false;
}

void WidgetsLayout::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double clicks, like single ones, belong to the primary button.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Hit hit = hitAt(event->position());
    const auto& widget = hit.widget;
    if (!widget || hit.resize) {
        // The second press of a double click on a handle or the empty canvas.
        mousePressEvent(event);
        return;
    }
    click(widget, event->modifiers());
    scene_.selectOnlyLayoutWidget(widget->id());
    pressed_ = widget;
    pressPoint_ = event->position();
    dragged_ = false;
    doubleClicked_ = true;
}

void WidgetsLayout::click(const std::shared_ptr<Widget>& widget, Qt::KeyboardModifiers modifiers) {
    WithMotion spring(clickMotion());
    const QUuid id = widget->id();
    const auto& selected = scene_.selectedLayoutWidgetIds();
    if (modifiers & Qt::ControlModifier) {
        if (selected.contains(id)) scene_.removeLayoutWidgetFromSelection(id);
        else scene_.addLayoutWidgetToSelection(id);
    } else if (selected.size() < 2) {
        scene_.selectLayoutWidgets(selected.contains(id) ? std::set<QUuid>{} : std::set<QUuid>{id});
    } else {
        scene_.setOrderedSelectedLayoutWidgetIds({id});
        scene_.setSelectedLayoutWidgetIds({id});
    }
}

void WidgetsLayout::moveStep(QPointF l, QPointF t, Qt::KeyboardModifiers modifiers) {
    // Speed, on every event.
    const double dt = lastDragTime_.nsecsElapsed() / 1e9;
    if (dt > 0) {
        const QPointF delta = l - lastDragPosition_;
        const double sample = std::hypot(delta.x(), delta.y()) / dt;
        lastVelocity_ = lastVelocity_ * lowPassFactor + sample * (1 - lowPassFactor);
    }
    lastDragPosition_ = l;
    lastDragTime_.restart();

    const QUuid id = pressed_->id();
    if (!isSelected(id)) {
        if (modifiers & Qt::ControlModifier) {
            scene_.addLayoutWidgetToSelection(id);
        } else {
            scene_.setOrderedSelectedLayoutWidgetIds({id});
            scene_.setSelectedLayoutWidgetIds({id});
        }
    }
    const auto moved = selectedPlacements();
    if (moved.empty()) return;
    const double m = modifier();
    auto& dragged = pressed_->placement();
    if (!startLocation_) {
        beginMoving();
        for (auto* p : moved) p->endInteraction();
        const QPointF d = dragged.position() * m;
        for (auto* p : moved) {
            const QPointF offset = p->position() * m - d;
            p->setPositionOffset(std::pair{offset.x(), offset.y()});
        }
        startLocation_ = d;
    }
    double x = startLocation_->x() + t.x();
    double y = startLocation_->y() + t.y();

    // Extremes of the moved set, earliest in list order on ties.
    WidgetPlacement *L = moved.front(), *R = L, *T = L, *B = L;
    for (auto* p : moved) {
        if (p->location().x() < L->location().x()) L = p;
        if (p->location().x() + p->size().width() > R->location().x() + R->size().width()) R = p;
        if (p->location().y() < T->location().y()) T = p;
        if (p->location().y() + p->size().height() > B->location().y() + B->size().height()) B = p;
    }
    const auto offset = [](WidgetPlacement* p) {
        const auto o = p->positionOffset().value_or(std::pair{0.0, 0.0});
        return QPointF(o.first, o.second);
    };
    const QSizeF grid = composition_->gridSize();
    x = std::max(x, L->size().width() * 0.5 * m - offset(L).x());
    y = std::max(y, T->size().height() * 0.5 * m - offset(T).y());
    x = std::min(x, grid.width() * m - offset(R).x() - R->size().width() * 0.5 * m);
    y = std::min(y, grid.height() * m - offset(B).y() - B->size().height() * 0.5 * m);

    const bool pixels = modifiers & Qt::ShiftModifier;
    const std::optional<double> interval = pixels ? std::nullopt : snapInterval_;
    const double opacity = pixels ? 0 : (lastVelocity_ <= targetsSpeedLimit ? 1 : 0);
    for (auto* p : moved) {
        const QPointF centre = (QPointF(x, y) + offset(p)) / m;
        if (centre != p->position()) p->move(centre, interval);
    }
    setTargetsOpacity(opacity);
}

void WidgetsLayout::moveEnd() {
    WithMotion ease(dropMotion());
    for (auto* p : selectedPlacements()) {
        const auto target = p->targetPosition();
        if (!target) continue;
        QPointF location = *target - QPointF(p->size().width() / 2, p->size().height() / 2);
        const auto [x0, x1] = p->xRange(p->size().width());
        const auto [y0, y1] = p->yRange(p->size().height());
        location.setX(std::min(std::max(location.x(), x0), x1));
        location.setY(std::min(std::max(location.y(), y0), y1));
        p->setLocation(location);
        p->endInteraction();
    }
    startLocation_.reset();
    setTargetsOpacity(0);
    endMoving();
}

void WidgetsLayout::resizeStep(QPointF t, Qt::KeyboardModifiers modifiers) {
    if (!composition_ || !snapInterval_) return;
    const auto resized = selectedPlacements();
    const double m = modifier();
    auto& primary = resize_->widget->placement();
    const auto d = resize_->direction;
    if (!resize_->startLocation) {
        beginMoving();
        for (auto* p : resized) p->endInteraction();
        resize_->startLocation = widgetResizeStartPoint(d, primary.location(), primary.size(), m);
    }
    const QPointF q = (*resize_->startLocation + t) / m;
    const bool ratio = isCornerDirection(d) && (modifiers & Qt::ShiftModifier);
    const QSizeF grid = composition_->gridSize();
    const auto change = primary.resize(d, ratio, true, q, *snapInterval_, grid.width(), grid.height());
    const QPointF delta = change.value_or(QPointF());
    using D = WidgetResizeDirection;
    const bool leading = d == D::leading || d == D::upLeading || d == D::downLeading;
    const bool trailing = d == D::trailing || d == D::upTrailing || d == D::downTrailing;
    const bool top = d == D::up || d == D::upLeading || d == D::upTrailing;
    const bool bottom = d == D::down || d == D::downLeading || d == D::downTrailing;
    for (auto* p : resized) {
        if (p == &primary) continue;
        const QPointF l = p->location();
        const QSizeF s = p->size();
        const double px = leading ? l.x() - delta.x() : trailing ? l.x() + s.width() + delta.x() : 0;
        const double py = top ? l.y() - delta.y() : bottom ? l.y() + s.height() + delta.y() : 0;
        WithMotion glide(targetMotion());
        p->resize(d, ratio, false, QPointF(px, py), *snapInterval_, grid.width(), grid.height());
    }
    setTargetsOpacity(ratio ? 0 : 1);
}

void WidgetsLayout::resizeEnd() {
    WithMotion ease(dropMotion());
    for (auto* p : selectedPlacements()) p->endResize();
    setTargetsOpacity(0);
    endMoving();
}

void WidgetsLayout::setTargetsOpacity(double opacity) {
    if (opacity == targetsOpacity_) return;
    targetsOpacity_ = opacity;
    // Within a gesture's own motion, else the standard one.
    shownTargets_.follow({opacity}, WithMotion::current().value_or(MotionCurve::standard()));
    // Only the moving widgets show it; the still pictures stay.
    if (movers_.empty() && animating_.empty()) invalidate();
    else repaintDynamic();
}

} // namespace kestrin
