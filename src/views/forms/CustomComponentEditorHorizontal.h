#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QString>
#include <QHash>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

class Motion;

// What the chip editor knows of one component: a value its host gives it and
// takes back (the host's own enumeration, as a number) and its brief label,
// already localized.
struct CustomComponent {
    std::int64_t value = 0;
    QString labelBrief;
    friend bool operator==(const CustomComponent&, const CustomComponent&) = default;
};

// A host's components seen through a projection to the brief label.
template <class E, class Label>
std::vector<CustomComponent> customComponents(const std::vector<E>& components, Label labelBrief) {
    std::vector<CustomComponent> result;
    for (const E& component : components) {
        result.push_back({static_cast<std::int64_t>(component), labelBrief(component)});
    }
    return result;
}
template <class E>
std::vector<E> componentValues(const std::vector<CustomComponent>& components) {
    std::vector<E> result;
    for (const auto& component : components) result.push_back(static_cast<E>(component.value));
    return result;
}

// A row of chips for an ordered list of components: the operator drags a
// chip to a new place (its neighbours slide out of the way) and removes one
// with its button. The host owns the list: it lays the chips out with
// blocks(for), decides which may be removed, removes them, and stores the
// order handed back at the end of every drag. The chips stand on one row,
// 22 high, that scrolls sideways where the width runs out: the wheel scrolls
// it, and a dragged chip keeps itself in sight. Main thread.
class CustomComponentEditorHorizontal : public QScrollArea {
    Q_OBJECT
public:
    // One chip: its centre in the chip row's coordinates and its width.
    struct Block {
        QUuid id;
        CustomComponent customComponent;
        QPointF location;
        double width = 0;
    };
    struct Layout {
        std::vector<Block> blocks;
        double stackWidth = 0;
    };

    static constexpr double gap = 6;
    static constexpr double chipHeight = 20;
    static constexpr double rowHeight = 22;

    // The chips in list order from x = 0, each its label's width plus 40, 6
    // apart, centred at y = 11; the width is the last chip's right edge (-6
    // for no chips).
    static Layout blocks(const std::vector<CustomComponent>& components);
    // The largest centre x a chip may be dragged to.
    static double maximumCenterX(const std::vector<Block>& blocks, const Block& dragged);

    explicit CustomComponentEditorHorizontal(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The host's callbacks: whether a chip shows its remove button, a click on
    // it, and the components in their new order when a drag ends.
    std::function<bool(const CustomComponent&)> isRemovable;
    std::function<void(const Block&)> removeBlock;
    std::function<void(const std::vector<CustomComponent>&)> replaceComponentsWith;

    // The host's layout (blocks and stackWidth).
    void setLayout(Layout layout);
    const std::vector<Block>& currentBlocks() const { return blocks_; }
    double stackWidth() const { return stackWidth_; }
    std::optional<QUuid> draggedBlock() const { return draggedBlock_; }

    // The drag steps, in the chip row's coordinates; the widget runs them from
    // the pointer. dragged is the chip's current block.
    void dragChanged(const Block& dragged, double translationX);
    void dragEnded(const Block& dragged);

    // Where a chip is drawn and where its remove button is, in the editor's
    // own coordinates (for the pointer and for tests).
    QRectF chipRect(const Block& block) const;
    QRectF removeButtonRect(const Block& block) const;
    // The centre x a chip is drawn at now: its place, or on its way there.
    double paintedX(const Block& block) const;
    // A neighbour's slide while it runs, else none.
    Motion* slideOf(const QUuid& id) const;

private:
    class Canvas;
    friend class Canvas;

    QPointF canvasOffset() const;
    void shiftNeighbours(const Block& dragged);
    Block* find(const Block& block);
    const Block* findById(const QUuid& id) const;
    void wheelEvent(QWheelEvent* event) override;
    // The canvas as wide as the row and its padding.
    void frameCanvas();
    // Scrolls the dragged chip into sight.
    void keepInSight(const Block& block);
    // Where a place along the row is drawn on the canvas.
    static QPointF shownCentre(double x);
    // The place along the row under a point of the canvas.
    static double alongRow(QPointF point);
    void pressed(QPointF point);
    void moved(QPointF point);
    void released(QPointF point);

    // A neighbour slides to its new place with the default motion; the
    // model holds the new place at once, so that the next pass reads it.
    void slide(const QUuid& id, double from, double to);
    void stopSlides();

    Canvas* canvas_;
    QHash<QUuid, Motion*> slides_;
    std::vector<Block> blocks_;
    double stackWidth_ = 0;
    std::optional<QPointF> startLocation_;
    std::optional<QUuid> draggedBlock_;
    // The pointer's press: on a chip's body (a drag) or on its remove button.
    std::optional<QUuid> pressedChip_;
    std::optional<QUuid> pressedRemove_;
    QPointF pressPoint_;
    double pressX_ = 0;
};

} // namespace kestrin
