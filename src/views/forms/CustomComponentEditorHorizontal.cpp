/*
 * Lays chips out by label width, paints them on an inner canvas and turns the pointer's press,
 * move and release into a drag or a removal. blocks_ is the shared state: its list order decides
 * drawing and hit order, while each block's location decides where its chip stands. During a drag
 * the locations change and the list keeps its order; when the drag ends the list is sorted by x
 * and handed to the host. Slides affect painting only, as a neighbour's location jumps at once.
 * Row coordinates become canvas ones by adding the inset, and editor ones by adding the canvas
 * position as well.
 */
#include "views/forms/CustomComponentEditorHorizontal.h"

#include "views/common/ViewMotion.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kestrin {
namespace {

// Space on the canvas before the first chip and after the last. It also takes the growth of a
// dragged chip: at 1.1 times its size, an 80 wide one reaches 4 further on each side.
constexpr double inset = 6;
constexpr double padding = 8;
constexpr double removeSize = 13;

// The measuring and drawing font, made once.
const QFont& chipFont() {
    // blocks() measures with this font and the canvas paints with it; were the two to differ,
    // labels would no longer fit the widths computed for them.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

// location is the chip's centre, so half the width leads to the edge.
double right(const CustomComponentEditorHorizontal::Block& block) { return block.location.x() + block.width / 2; }

// Both id and location must agree, so a copy taken before the chip moved no longer matches.
// Callers have to pass the chip as it stands now.
bool same(const CustomComponentEditorHorizontal::Block& a, const CustomComponentEditorHorizontal::Block& b) {
    return a.id == b.id && a.location == b.location;
}

std::vector<CustomComponentEditorHorizontal::Block> sortedByX(std::vector<CustomComponentEditorHorizontal::Block> blocks) {
    // Stable, so chips with equal centres keep their list order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto& a, const auto& b) { return a.location.x() < b.location.x(); });
    return blocks;
}

} // namespace

// The chip row inside the scroll area; it draws and takes the pointer.
class CustomComponentEditorHorizontal::Canvas : public QWidget {
public:
    explicit Canvas(CustomComponentEditorHorizontal& editor) : QWidget(&editor), editor_(editor) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(chipFont());
        painter.setOpacity(editor_.isEnabled() ? 1.0 : 0.3);
        const QColor accent = palette().color(QPalette::Highlight);
        // In list order: a later chip is drawn over the dragged one.
        for (const auto& block : editor_.blocks_) {
            painter.save();
            const QPointF centre = shownCentre(editor_.paintedX(block));
            // An empty draggedBlock_ equals no id, so without a drag nothing is enlarged. The
            // scaling is done about the chip's centre, and restore() undoes it before the next
            // chip.
            if (editor_.draggedBlock_ == block.id) {
                painter.translate(centre);
                painter.scale(1.1, 1.1);
                painter.translate(-centre);
            }
            const QRectF chip(centre.x() - block.width / 2, centre.y() - chipHeight / 2, block.width, chipHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(chip, chipHeight / 2, chipHeight / 2);
            painter.setPen(Qt::white);
            painter.drawText(chip.adjusted(padding, 0, -padding, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                             block.customComponent.labelBrief);
            if (!editor_.isRemovable || editor_.isRemovable(block.customComponent)) {
                // removeButtonRect answers in the editor's coordinates, while this painter works
                // in the canvas's, so the canvas position is taken off again.
                const QRectF button = editor_.removeButtonRect(block).translated(-editor_.canvasOffset());
                QPen pen(Qt::white, 1.3);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
                const QRectF cross = button.adjusted(4, 4, -4, -4);
                painter.drawLine(cross.topLeft(), cross.bottomRight());
                painter.drawLine(cross.topRight(), cross.bottomLeft());
            }
            painter.restore();
        }
    }
    void mousePressEvent(QMouseEvent* event) override { editor_.pressed(event->position()); }
    void mouseMoveEvent(QMouseEvent* event) override { editor_.moved(event->position()); }
    void mouseReleaseEvent(QMouseEvent* event) override { editor_.released(event->position()); }

private:
    CustomComponentEditorHorizontal& editor_;
};

CustomComponentEditorHorizontal::Layout CustomComponentEditorHorizontal::blocks(
    const std::vector<CustomComponent>& components) {
    const QFontMetricsF metrics(chipFont());
    Layout layout;
    double offset = 0;
    for (const auto& component : components) {
        // The 40 beyond the text are 8 before it, then 11 free, 13 for the remove button and 8
        // after that. A label 40 wide gives a chip of 80, with text from 8 to 48 and the button
        // from 59 to 72.
        const double width = metrics.horizontalAdvance(component.labelBrief) + 40;
        // Each call makes new ids, so chips laid out afresh share none with the earlier ones, even
        // for equal components. For widths 60, 80 and 60 the centres are 30, 106 and 182, and
        // stackWidth is 212.
        layout.blocks.push_back({QUuid::createUuid(), component, QPointF(offset + width / 2, 11), width});
        offset += width + gap;
    }
    // The chips and the gaps between them; an empty row is -6 wide, framed 6.
    layout.stackWidth = offset - gap;
    return layout;
}

// Summed from widths, since locations shift during a drag while the total does not. With 60, 80
// and 60 the row is 212 long, so a chip of 60 stops at centre 182, flush with the row's end.
double CustomComponentEditorHorizontal::maximumCenterX(const std::vector<Block>& blocks, const Block& dragged) {
    double total = 0;
    for (const auto& block : blocks) total += block.width;
    // The size becomes a double before 1 is taken off; an empty list would otherwise wrap round to
    // a huge unsigned number.
    total += gap * (double(blocks.size()) - 1);
    return total - dragged.width / 2;
}

CustomComponentEditorHorizontal::CustomComponentEditorHorizontal(QWidget* parent)
    : QScrollArea(parent), canvas_(new Canvas(*this)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With neither frame nor scroll bars the viewport fills the editor, so the canvas's position
    // in the viewport also serves as its offset in the editor.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(canvas_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(rowHeight));
    // Gives the canvas a size, 12 by 22, before the host lays out any chips; sizeHint reads it.
    setLayout(Layout{});
}

void CustomComponentEditorHorizontal::slide(const QUuid& id, double from, double to) {
    if (from == to) return;
    // One motion per chip, made at its first slide and reused until stopSlides deletes it.
    Motion*& motion = slides_[id];
    if (!motion) {
        motion = new Motion(this);
        motion->onStep([this] { canvas_->update(); });
    }
    // A slide under way goes on from where the chip is shown.
    if (!motion->isMoving()) motion->jump({from});
    motion->follow({to}, MotionCurve::standard());
}

void CustomComponentEditorHorizontal::stopSlides() {
    for (auto* motion : std::as_const(slides_)) delete motion;
    slides_.clear();
}

Motion* CustomComponentEditorHorizontal::slideOf(const QUuid& id) const {
    // A motion that has come to rest stays in slides_ for reuse but counts as no slide.
    auto* motion = slides_.value(id);
    return motion && motion->isMoving() ? motion : nullptr;
}

double CustomComponentEditorHorizontal::paintedX(const Block& block) const {
    const auto* motion = slideOf(block.id);
    // A motion counts only while it heads for the chip's present location. When a chip is grabbed
    // in mid-slide, the drag changes its location, the old target no longer fits, and the chip is
    // drawn under the pointer instead of travelling on.
    if (!motion || motion->target() != std::vector<double>{block.location.x()}) return block.location.x();
    return motion->value().front();
}

void CustomComponentEditorHorizontal::setLayout(Layout layout) {
    // Slides are keyed by the ids of the chips about to be replaced. The press and drag state is
    // left alone: if the dragged id is missing from the new layout, moved finds no block and
    // released clears the drag.
    stopSlides();
    blocks_ = std::move(layout.blocks);
    stackWidth_ = layout.stackWidth;
    frameCanvas();
    canvas_->update();
}

void CustomComponentEditorHorizontal::frameCanvas() {
    // Rounded up so that a fraction of a pixel isn't cut off: 212.4 plus two insets gives 225.
    const QSize framed(std::max(0, int(std::ceil(stackWidth_ + 2 * inset))), int(rowHeight));
    if (canvas_->size() == framed) return;
    canvas_->setFixedSize(framed);
    updateGeometry();
}

void CustomComponentEditorHorizontal::wheelEvent(QWheelEvent* event) {
    // The row has no scroll bar to aim at: either wheel scrolls it sideways.
    const auto along = [](QPoint delta) { return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y(); };
    QScrollBar* bar = horizontalScrollBar();
    // A touchpad says how far in pixels; a wheel's notch moves 40.
    const int pixels = !event->pixelDelta().isNull() ? along(event->pixelDelta()) : along(event->angleDelta()) / 3;
    // With nothing to scroll, or a movement that comes to no whole pixel, the event goes to the
    // base class and is not accepted here.
    if (pixels == 0 || bar->maximum() == 0) return QScrollArea::wheelEvent(event);
    bar->setValue(bar->value() - pixels);
    event->accept();
}

void CustomComponentEditorHorizontal::keepInSight(const Block& block) {
    const QPointF centre = shownCentre(block.location.x());
    // The margin is half the chip and the inset, so the whole chip comes into view and not just
    // its centre. It goes by the stored location, which for the dragged chip is also where it is
    // painted.
    ensureVisible(int(std::lround(centre.x())), int(std::lround(centre.y())), int(std::ceil(block.width / 2 + inset)), 0);
}

QSize CustomComponentEditorHorizontal::sizeHint() const { return canvas_->size(); }

QSize CustomComponentEditorHorizontal::minimumSizeHint() const {
    // One whole chip at least; the row scrolls to the others.
    double widest = 0;
    for (const auto& block : blocks_) widest = std::max(widest, block.width);
    // The canvas width is the upper limit: a widest chip of 80 asks for 92, but an empty row 6
    // wide asks for 6.
    return {std::min(canvas_->width(), int(std::ceil(widest + 2 * inset))), int(rowHeight)};
}

QPointF CustomComponentEditorHorizontal::shownCentre(double x) { return {x + inset, rowHeight / 2}; }

double CustomComponentEditorHorizontal::alongRow(QPointF point) { return point.x() - inset; }

QPointF CustomComponentEditorHorizontal::canvasOffset() const { return canvas_->pos(); }

QRectF CustomComponentEditorHorizontal::chipRect(const Block& block) const {
    const QPointF centre = shownCentre(block.location.x());
    return QRectF(centre.x() - block.width / 2, centre.y() - chipHeight / 2, block.width, chipHeight)
        .translated(canvas_->pos());
}

QRectF CustomComponentEditorHorizontal::removeButtonRect(const Block& block) const {
    const QRectF chip = chipRect(block);
    return QRectF(chip.right() - padding - removeSize, chip.center().y() - removeSize / 2, removeSize, removeSize);
}

CustomComponentEditorHorizontal::Block* CustomComponentEditorHorizontal::find(const Block& block) {
    const auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return same(b, block); });
    // Points into blocks_, so it holds only until that vector is replaced or sorted anew.
    return found == blocks_.end() ? nullptr : &*found;
}

const CustomComponentEditorHorizontal::Block* CustomComponentEditorHorizontal::findById(const QUuid& id) const {
    const auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.id == id; });
    return found == blocks_.end() ? nullptr : &*found;
}

void CustomComponentEditorHorizontal::dragChanged(const Block& dragged, double translationX) {
    if (!draggedBlock_) draggedBlock_ = dragged.id;
    // Set by the first step of a drag and kept for the rest. translationX is therefore the whole
    // distance from the start, not the distance since the last step.
    if (!startLocation_) startLocation_ = dragged.location;
    const QPointF start = *startLocation_;
    double x = start.x() + translationX;
    // Keeps the chip between the row's two ends. A lone chip has the same lower and upper limit
    // and stays where it is.
    x = std::max(x, dragged.width / 2);
    x = std::min(x, maximumCenterX(blocks_, dragged));
    Block* stored = find(dragged);
    if (!stored) return;
    stored->location = QPointF(x, start.y());
    // Copied after the write, because shiftNeighbours looks the chip up by id and location and
    // would not find it by its old place.
    const Block moved = *stored;
    shiftNeighbours(moved);
    keepInSight(moved);
    canvas_->update();
}

// Moves a neighbour to the dragged chip's other side once their centres are within half the
// dragged chip's width. With widths 60, 80 and 60, dragging the first to centre 80 reaches the
// second at 106 (76 to 136), which goes to left edge 0 and centre 40. Dragging back to 70 reaches
// it again (10 to 70) and returns it to left edge 66, centre 106.
void CustomComponentEditorHorizontal::shiftNeighbours(const Block& dragged) {
    // A snapshot: the loop reads places as they were before this pass, whatever it has already
    // written to blocks_.
    const auto sorted = sortedByX(blocks_);
    const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Block& b) { return same(b, dragged); });
    if (at == sorted.end()) return;
    const std::size_t i = std::size_t(at - sorted.begin());
    const double dx = dragged.location.x();
    for (std::size_t h = 0; h < sorted.size(); ++h) {
        const Block& neighbour = sorted[h];
        if (same(neighbour, dragged)) continue;
        const double mx = neighbour.location.x();
        if (dx < mx - dragged.width / 2 || dx > mx + dragged.width / 2) continue;
        double newLeft;
        if (h < i && mx < dx) {
            // Leaves room for the dragged chip and a gap on either side of it, after the chip
            // before this neighbour.
            newLeft = h == 0 ? dragged.width + gap : right(sorted[h - 1]) + gap + dragged.width + gap;
        } else if (h > i && mx > dx) {
            // The dragged chip stands at h - 1 when the neighbour is next to it, so the neighbour
            // closes up to the chip at h - 2, or to the row's start.
            newLeft = h < 2 ? 0 : right(sorted[h - 2]) + gap;
        } else {
            // The snapshot is sorted by x, so only equal centres lead here: neither side is
            // decided yet, and the pass ends.
            return;
        }
        Block* stored = find(neighbour);
        if (!stored) return;
        // Read before the location is overwritten, since paintedX compares a running slide's
        // target with that location.
        const double from = paintedX(*stored);
        stored->location.setX(newLeft + neighbour.width / 2);
        slide(stored->id, from, stored->location.x());
    }
}

void CustomComponentEditorHorizontal::dragEnded(const Block& dragged) {
    draggedBlock_.reset();
    startLocation_.reset();
    const auto sorted = sortedByX(blocks_);
    const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Block& b) { return same(b, dragged); });
    if (at == sorted.end()) {
        canvas_->update();
        return;
    }
    // Only the dropped chip is placed here; the neighbours keep the places they were given during
    // the drag. After a chip of 80 at the start, one of width 60 lands at left edge 86, centre
    // 116.
    const double newLeft = at == sorted.begin() ? 0 : right(*(at - 1)) + gap;
    if (Block* stored = find(dragged)) stored->location.setX(newLeft + dragged.width / 2);
    // From here the list order follows the places, and the components are handed over in that
    // order.
    blocks_ = sortedByX(blocks_);
    canvas_->update();
    std::vector<CustomComponent> components;
    for (const auto& block : blocks_) components.push_back(block.customComponent);
    if (replaceComponentsWith) replaceComponentsWith(components);
}

void CustomComponentEditorHorizontal::pressed(QPointF point) {
    const QPointF inEditor = point + canvas_->pos();
    // The last chip drawn is on top.
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if (!chipRect(*it).contains(inEditor)) continue;
        const bool removable = !isRemovable || isRemovable(it->customComponent);
        if (removable && removeButtonRect(*it).contains(inEditor)) {
            // Nothing is removed yet: the release has to land on the same chip's button.
            pressedRemove_ = it->id;
            return;
        }
        // A drag starts with the first movement: a press alone is a tap,
        // which does nothing.
        pressedChip_ = it->id;
        pressPoint_ = point;
        pressX_ = alongRow(point);
        return;
    }
}

void CustomComponentEditorHorizontal::moved(QPointF point) {
    if (!pressedChip_) return;
    // Needed only until the drag begins. Afterwards a return to the press point must be let
    // through, or the chip would not go back to its start.
    if (!draggedBlock_ && point == pressPoint_) return;
    // Both positions are measured on the canvas, so any scrolling by keepInSight is already part
    // of the distance. A press at canvas x 36 and a move to 86 make a translation of 50.
    if (const Block* block = findById(*pressedChip_)) dragChanged(*block, alongRow(point) - pressX_);
}

void CustomComponentEditorHorizontal::released(QPointF point) {
    if (pressedRemove_) {
        const auto id = *pressedRemove_;
        pressedRemove_.reset();
        const Block* block = findById(id);
        if (!block || !removeButtonRect(*block).contains(point + canvas_->pos()) || !removeBlock) return;
        // A copy: the host lays the chips out afresh while it removes.
        const Block removed = *block;
        removeBlock(removed);
        return;
    }
    if (!pressedChip_) return;
    const auto id = *pressedChip_;
    // Cleared before dragEnded, whose callback may call setLayout.
    pressedChip_.reset();
    // A tap: no drag began, so there is no order to hand back.
    if (!draggedBlock_) return;
    if (const Block* block = findById(id)) {
        // A copy, as dragEnded rewrites and sorts blocks_ while it still uses its argument.
        const Block current = *block;
        dragEnded(current);
        return;
    }
    // The host laid the chips out again during the drag: the drag ends
    // with nothing to hand back, and the next one starts afresh.
    draggedBlock_.reset();
    startLocation_.reset();
    canvas_->update();
}

} // namespace kestrin
