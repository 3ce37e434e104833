#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QString>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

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
// order handed back at the end of every drag. The row goes on over further
// lines where the width runs out: a chip keeps its place along the one row
// (its location), and each line shows the next stretch of it. Main thread.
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
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The lines the chips take at the width they have now.
    int lineCount() const { return int(lineStarts_.size()); }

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

private:
    class Canvas;
    friend class Canvas;

    QPointF canvasOffset() const;
    void shiftNeighbours(const Block& dragged);
    Block* find(const Block& block);
    const Block* findById(const QUuid& id) const;
    void resizeEvent(QResizeEvent* event) override;
    // Where each line starts along the row, for this width of the chips'
    // area; one line while nothing is laid out.
    std::vector<double> wrapped(double available) const;
    void wrap();
    // A place along the row drawn at the centre x of a chip of that width.
    QPointF shownCentre(double x, double width) const;
    // The place along the row under a point of the chip row.
    double alongRow(QPointF point) const;
    void pressed(QPointF point);
    void moved(QPointF point);
    void released(QPointF point);

    // A neighbour slides to its new place; the model holds the new place at
    // once, so that the next pass reads it.
    struct Slide {
        double from;
        double to;
        qint64 started;
    };
    static constexpr qint64 slideMilliseconds = 150;
    void slide(const QUuid& id, double from, double to);
    // Where a chip is drawn now: its place, or on its way there.
    double paintedX(const Block& block) const;

    Canvas* canvas_;
    QHash<QUuid, Slide> slides_;
    QElapsedTimer clock_;
    QTimer frames_;
    std::vector<Block> blocks_;
    double stackWidth_ = 0;
    std::vector<double> lineStarts_{0};
    std::optional<QPointF> startLocation_;
    std::optional<QUuid> draggedBlock_;
    // The pointer's press: on a chip's body (a drag) or on its remove button.
    std::optional<QUuid> pressedChip_;
    std::optional<QUuid> pressedRemove_;
    double pressX_ = 0;
};

} // namespace kestrin
