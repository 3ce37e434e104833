/*
 * Applies one editor action to a whole selection of widgets. The constructors gather the parts the
 * widgets share and publish a list only when the entire selection qualifies, while the source
 * objects forward each edit to a part and then signal it. Placement works widget by widget: one
 * that cannot take a change is skipped and the rest still change. Steps that leave the allowed
 * range are refused, whereas typed coordinates are clamped into it.
 */
#include "models/layout/widgets/WidgetEditorProxies.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/NumericExpression.h"

#include <algorithm>

namespace kestrin {

// The part is dereferenced unchecked, so a source must be made only for a widget that has one, as
// WidgetColorProxy does. The signal follows each assignment, also of an equal value.
void WidgetTextColorSource::setTextColor(const StoredColor& color) {
    widget_->textColor()->setTextColor(color);
    Q_EMIT textColorChanged();
}
void WidgetTextColorSource::setTextBackgroundStyle(WidgetBackground style) {
    widget_->textColor()->setTextBackgroundStyle(style);
    Q_EMIT textColorChanged();
}
void WidgetTextColorSource::setTextBackgroundColor(const StoredColor& color) {
    widget_->textColor()->setTextBackgroundColor(color);
    Q_EMIT textColorChanged();
}

void WidgetTextFormatSource::setFontSize(WidgetFontSize size) {
    // A size beyond either limit is pulled to that limit rather than refused.
    widget_->textFormat()->setFontSize({std::clamp(size.rawValue, WidgetFontSize::minimum, WidgetFontSize::maximum)});
    Q_EMIT textFormatChanged();
}
void WidgetTextFormatSource::setFont(WidgetFont font) {
    widget_->textFormat()->setFont(font);
    Q_EMIT textFormatChanged();
}
void WidgetTextFormatSource::setBold(bool bold) {
    widget_->textFormat()->setBold(bold);
    Q_EMIT textFormatChanged();
}
void WidgetTextFormatSource::setItalic(bool italic) {
    widget_->textFormat()->setItalic(italic);
    Q_EMIT textFormatChanged();
}
void WidgetTextFormatSource::setUnderline(bool underline) {
    widget_->textFormat()->setUnderline(underline);
    Q_EMIT textFormatChanged();
}

WidgetColorProxy::WidgetColorProxy(WidgetSelection widgets) : widgets_(std::move(widgets)) {
    std::vector<std::shared_ptr<WidgetTextColorSource>> sources;
    for (const auto& w : widgets_) {
        // The list is built locally, so leaving here publishes no partial selection.
        if (!w->textColor()) return;
        sources.push_back(std::make_shared<WidgetTextColorSource>(w));
    }
    colorSources_ = std::move(sources);
}

WidgetFormatProxy::WidgetFormatProxy(WidgetSelection widgets) : widgets_(std::move(widgets)) {
    std::vector<std::shared_ptr<WidgetTextFormatSource>> decorations;
    // The two conditions are tracked apart and the loop runs to its end, because a widget without
    // a text format must not cost the selection its alignment list, or the reverse.
    bool allFormat = true;
    std::vector<WidgetAlignableCommon*> alignables;
    bool allAlignable = true;
    for (const auto& w : widgets_) {
        if (w->textFormat()) {
            decorations.push_back(std::make_shared<WidgetTextFormatSource>(w));
        } else {
            allFormat = false;
        }
        if (auto* a = w->alignable()) {
            alignables.push_back(a);
        } else {
            allAlignable = false;
        }
    }
    if (allFormat) decorationSources_ = std::move(decorations);
    if (allAlignable) alignableSources_ = std::move(alignables);
}

WidgetGeneralProxy::WidgetGeneralProxy(WidgetSelection widgets) : widgets_(std::move(widgets)) {
    // These pointers refer to parts inside the widgets and hold only as long as the widgets live.
    for (const auto& w : widgets_) commonSources_.push_back(&w->common());
    // Without this return an empty selection would pass the loop untouched and publish an empty
    // connection list.
    if (widgets_.empty()) return;
    std::vector<WidgetConnectionCommon*> sources;
    std::optional<ConnectionKind> shared;
    for (const auto& w : widgets_) {
        auto* part = w->connection();
        const auto kind = kestrin::connectionKind(w->kind());
        if (!part || !kind) return;
        // Widgets with different connection kinds cannot share one choice, so both the sources and
        // the kind stay unset, even though each widget has a connection.
        if (shared && *shared != *kind) return;
        shared = kind;
        sources.push_back(part);
    }
    connectionSources_ = std::move(sources);
    connectionKind_ = shared;
}

// An empty selection gets the mixed placeholder too.
QString WidgetGeneralProxy::kindTitle() const {
    if (!widgets_.empty()) {
        const auto kind = widgets_.front()->kind();
        if (std::all_of(widgets_.begin(), widgets_.end(), [&](const auto& w) { return w->kind() == kind; })) {
            return title(kind).resolved();
        }
    }
    return localized("WIDGET_COMMON_MIXED_PLACEHOLDER");
}

// Looks only at the presence of the part, so it can be true while differing kinds left the
// connection sources unset. It is also true for an empty selection.
bool WidgetGeneralProxy::allHaveConnection() const {
    return std::all_of(widgets_.begin(), widgets_.end(), [](const auto& w) { return w->connection() != nullptr; });
}

namespace {

// The upper bound of a move: the composition's side minus the box, or the
// current coordinate outside a composition; never below 0.
double upperBound(Widget& w, bool horizontal) {
    auto& p = w.placement();
    double bound;
    if (w.composition()) {
        const QSizeF size = w.composition()->gridSize();
        bound = horizontal ? size.width() - p.size().width() : size.height() - p.size().height();
    } else {
        bound = horizontal ? p.location().x() : p.location().y();
    }
    return std::max(bound, 0.0);
}

// Tests where the step lands and never shortens it. In a composition 1920 wide a box of 300 has
// the bound 1620, so at 1615 a step of 10 is refused. Outside a composition the bound is the
// current coordinate, which leaves only steps back towards 0.
bool canMove(Widget& w, double step, bool horizontal) {
    const double v = horizontal ? w.placement().location().x() : w.placement().location().y();
    return 0 <= v + step && v + step <= upperBound(w, horizontal);
}

// Clamps both coordinates, so editing x also pulls an out-of-range y back in.
void place(Widget& w, QPointF requested) {
    auto& p = w.placement();
    const auto [xlo, xhi] = p.xRange(p.size().width());
    const auto [ylo, yhi] = p.yRange(p.size().height());
    p.setLocation(QPointF(clampSafe(requested.x(), xlo, xhi), clampSafe(requested.y(), ylo, yhi)));
}

// The allowed range of a side: 10 up to the composition's side, exactly 10
// outside one; empty (nothing allowed) for a composition under 10.
bool sideAllowed(Widget& w, double value, bool horizontal) {
    double hi = WidgetPlacement::minimumSide;
    if (w.composition()) {
        const QSizeF size = w.composition()->gridSize();
        hi = horizontal ? size.width() : size.height();
    }
    return WidgetPlacement::minimumSide <= value && value <= hi;
}

// The size a step gives, when the step is possible.
std::optional<QSizeF> stepped(Widget& w, double step, bool keeping, bool horizontal) {
    const QSizeF size = w.placement().size();
    const double a = horizontal ? size.width() : size.height();
    const double b = horizontal ? size.height() : size.width();
    const double next = a + step;
    if (!sideAllowed(w, next, horizontal)) return std::nullopt;
    double other = b;
    if (keeping) {
        // A side of 0 has no ratio to keep, and the division below would fail.
        if (a == 0) return std::nullopt;
        other = b / a * next;
        if (!sideAllowed(w, other, !horizontal)) return std::nullopt;
    }
    return horizontal ? QSizeF(next, other) : QSizeF(other, next);
}

} // namespace

// One movable widget is enough, so the action can be available while others in the selection are
// at their limit; an empty selection gives false.
bool WidgetPlacementProxy::canMoveX(double step) const {
    return std::any_of(widgets_.begin(), widgets_.end(), [&](const auto& w) { return canMove(*w, step, true); });
}
bool WidgetPlacementProxy::canMoveY(double step) const {
    return std::any_of(widgets_.begin(), widgets_.end(), [&](const auto& w) { return canMove(*w, step, false); });
}
void WidgetPlacementProxy::moveX(double step) {
    for (const auto& w : widgets_) {
        // Tested again for each widget, since canMoveX vouches for only one of them. Those that
        // stay behind change their distance to the ones that move.
        if (canMove(*w, step, true)) place(*w, w->placement().location() + QPointF(step, 0));
    }
}
void WidgetPlacementProxy::moveY(double step) {
    for (const auto& w : widgets_) {
        if (canMove(*w, step, false)) place(*w, w->placement().location() + QPointF(0, step));
    }
}
// Uses the same calculation as changeWidth, so the answer and the action agree.
bool WidgetPlacementProxy::canChangeWidth(double step, bool keeping) const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [&](const auto& w) { return stepped(*w, step, keeping, true).has_value(); });
}
bool WidgetPlacementProxy::canChangeHeight(double step, bool keeping) const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [&](const auto& w) { return stepped(*w, step, keeping, false).has_value(); });
}
void WidgetPlacementProxy::changeWidth(double step, bool keeping) {
    for (const auto& w : widgets_) {
        if (auto size = stepped(*w, step, keeping, true)) w->placement().setSize(*size, false);
    }
}
void WidgetPlacementProxy::changeHeight(double step, bool keeping) {
    for (const auto& w : widgets_) {
        if (auto size = stepped(*w, step, keeping, false)) w->placement().setSize(*size, false);
    }
}

bool WidgetPlacementProxy::setX(const QString& text) {
    bool any = false;
    for (const auto& w : widgets_) {
        const QPointF l = w->placement().location();
        // Parsed anew for each widget with its own coordinate, so one text may give different
        // results across the selection. A result out of range is clamped by place and still counts
        // as success.
        if (auto x = parseNumericExpression(text, l.x())) {
            place(*w, QPointF(*x, l.y()));
            any = true;
        }
    }
    return any;
}

bool WidgetPlacementProxy::setY(const QString& text) {
    bool any = false;
    for (const auto& w : widgets_) {
        const QPointF l = w->placement().location();
        if (auto y = parseNumericExpression(text, l.y())) {
            place(*w, QPointF(l.x(), *y));
            any = true;
        }
    }
    return any;
}

namespace {
// True when at least one widget took the text. Unlike a step, the typed side goes to setSize as
// parsed; only the side derived from the ratio is tested here. Typing 300 as the width of a 200 by
// 100 box with keeping gives a height of 150.
bool setSide(const WidgetSelection& widgets, const QString& text, bool keeping, bool horizontal) {
    bool any = false;
    for (const auto& w : widgets) {
        const QSizeF size = w->placement().size();
        const double a = horizontal ? size.width() : size.height();
        const double b = horizontal ? size.height() : size.width();
        const auto parsed = parseNumericExpression(text, a);
        if (!parsed) continue;
        double other = b;
        if (keeping) {
            // No ratio exists for a side of 0, so this widget is passed over and the others go on.
            if (a == 0) continue;
            other = *parsed * b / a;
            if (!sideAllowed(*w, other, !horizontal)) continue;
        }
        w->placement().setSize(horizontal ? QSizeF(*parsed, other) : QSizeF(other, *parsed), false);
        any = true;
    }
    return any;
}
} // namespace

bool WidgetPlacementProxy::setWidth(const QString& text, bool keeping) {
    return setSide(widgets_, text, keeping, true);
}
bool WidgetPlacementProxy::setHeight(const QString& text, bool keeping) {
    return setSide(widgets_, text, keeping, false);
}

} // namespace kestrin
