// The chip editor driven by the pointer: the layout of the chips, drags
// (clamped, neighbours sliding, the new order handed to the host), the
// remove button, and a disabled editor.
#include "views/common/ViewMotion.h"
#include "views/forms/CustomComponentEditorHorizontal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>
#include <QWheelEvent>

namespace kestrin {
namespace {

using Editor = CustomComponentEditorHorizontal;

std::vector<CustomComponent> components(std::initializer_list<const char*> labels) {
    std::vector<CustomComponent> result;
    std::int64_t value = 1;
    for (const char* label : labels) result.push_back({value++, label});
    return result;
}

std::vector<QString> labels(const std::vector<CustomComponent>& list) {
    std::vector<QString> result;
    for (const auto& c : list) result.push_back(c.labelBrief);
    return result;
}

class ChipEditorTest : public ::testing::Test {
protected:
    void lay(std::vector<CustomComponent> list) {
        host = std::move(list);
        editor.setLayout(Editor::blocks(host));
    }
    void SetUp() override {
        editor.isRemovable = [this](const CustomComponent& c) { return removable.count(c.value) > 0; };
        editor.removeBlock = [this](const Editor::Block& block) {
            removed.push_back(block.customComponent);
            std::erase(host, block.customComponent);
            lay(host);
        };
        editor.replaceComponentsWith = [this](const std::vector<CustomComponent>& order) {
            handedBack.push_back(order);
            host = order;
        };
        editor.resize(600, 30);
        editor.show();
    }
    QWidget* canvas() const { return editor.widget(); }
    // Where a chip's body or button is, on the canvas.
    QPoint body(std::size_t index) const {
        const auto rect = editor.chipRect(editor.currentBlocks()[index]);
        return (rect.topLeft() + QPointF(4, rect.height() / 2)).toPoint() - canvas()->pos();
    }
    QPoint button(std::size_t index) const {
        return editor.removeButtonRect(editor.currentBlocks()[index]).center().toPoint() - canvas()->pos();
    }
    void drag(std::size_t index, QPoint by, bool release = true) {
        const QPoint start = body(index);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, start);
        // In small moves, as a hand does.
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 3);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(canvas(), start + by * i / steps);
        if (release) QTest::mouseRelease(canvas(), Qt::LeftButton, {}, start + by);
    }
    const Editor::Block& block(const QString& label) const {
        for (const auto& b : editor.currentBlocks())
            if (b.customComponent.labelBrief == label) return b;
        throw std::runtime_error("no chip");
    }

    Editor editor;
    std::vector<CustomComponent> host;
    std::set<std::int64_t> removable;
    std::vector<CustomComponent> removed;
    std::vector<std::vector<CustomComponent>> handedBack;
};

TEST_F(ChipEditorTest, ChipsAreTheirLabelsPlusFortyAndSixApart) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const auto layout = Editor::blocks(components({"Show", "-", "Date and time"}));
    ASSERT_EQ(layout.blocks.size(), 3u);
    double left = 0;
    for (const auto& b : layout.blocks) {
        EXPECT_DOUBLE_EQ(b.width, metrics.horizontalAdvance(b.customComponent.labelBrief) + 40);
        EXPECT_DOUBLE_EQ(b.location.x() - b.width / 2, left);
        EXPECT_DOUBLE_EQ(b.location.y(), 11);
        left += b.width + 6;
    }
    EXPECT_DOUBLE_EQ(layout.stackWidth, left - 6);
    EXPECT_DOUBLE_EQ(Editor::blocks({}).stackWidth, -6);
    // A fresh identity at every layout.
    EXPECT_NE(Editor::blocks(components({"A"})).blocks[0].id, Editor::blocks(components({"A"})).blocks[0].id);
}

TEST_F(ChipEditorTest, ADragHandsTheHostTheNewOrder) {
    struct Case {
        const char* name;
        std::vector<CustomComponent> start;
        std::size_t dragged;
        int dx;
        std::vector<QString> order;
    };
    const std::vector<Case> cases{
        {"one chip cannot move", components({"Solo"}), 0, 80, {"Solo"}},
        {"a small move", components({"A", "B", "C"}), 1, 2, {"A", "B", "C"}},
        {"first over its neighbour", components({"Show", "Date"}), 0, 45, {"Date", "Show"}},
        {"past the right end", components({"A", "B", "C"}), 0, 900, {"B", "C", "A"}},
        {"past the left end", components({"A", "B", "C"}), 2, -900, {"C", "A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handedBack.clear();
        lay(c.start);
        drag(c.dragged, QPoint(c.dx, 0));
        ASSERT_EQ(handedBack.size(), 1u) << "one order per drag";
        EXPECT_EQ(labels(handedBack[0]), c.order);
        EXPECT_FALSE(editor.draggedBlock());
        // The dragged chip snaps 6 after the chip before it, or to the left edge.
        const auto& blocks = editor.currentBlocks();
        const auto at = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) {
            return b.customComponent == c.start[c.dragged];
        });
        ASSERT_NE(at, blocks.end());
        const double expectedLeft = at == blocks.begin() ? 0 : (at - 1)->location.x() + (at - 1)->width / 2 + 6;
        EXPECT_DOUBLE_EQ(at->location.x() - at->width / 2, expectedLeft);
    }
}

TEST_F(ChipEditorTest, ADraggedChipStopsAtTheRowsEdgesAndNeverLeavesItsRow) {
    lay(components({"A", "B", "C"}));
    drag(0, QPoint(900, 40), false);
    const auto& a = block("A");
    EXPECT_TRUE(editor.draggedBlock());
    EXPECT_DOUBLE_EQ(a.location.x(), editor.stackWidth() - a.width / 2);
    EXPECT_DOUBLE_EQ(a.location.y(), 11);
    QTest::mouseMove(canvas(), body(0) + QPoint(-2000, -30));
    EXPECT_DOUBLE_EQ(block("A").location.x(), block("A").width / 2);
    EXPECT_DOUBLE_EQ(block("A").location.y(), 11);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, body(0));
}

TEST_F(ChipEditorTest, NeighboursSlideOutOfTheWayWhileTheDragRuns) {
    // Dragged right over its neighbour: the neighbour takes the left edge.
    lay(components({"Show", "Date"}));
    const double showWidth = block("Show").width;
    const double dateWas = block("Date").location.x();
    drag(0, QPoint(int(6 + block("Date").width / 2 + 2), 0), false);
    EXPECT_DOUBLE_EQ(block("Date").location.x() - block("Date").width / 2, 0);
    // It is drawn sliding there with the default motion, from its old place.
    const double dateTo = block("Date").location.x();
    Motion* slide = editor.slideOf(block("Date").id);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), MotionCurve::standard().durationMs());
    slide->pause();
    slide->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(editor.paintedX(block("Date")), dateWas);
    const int half = slide->duration() / 2;
    slide->setCurrentTime(half);
    EXPECT_NEAR(editor.paintedX(block("Date")),
                dateWas + (dateTo - dateWas) * MotionCurve::standard().progress(half / 1000.0), 0.01);
    slide->setCurrentTime(slide->duration());
    EXPECT_DOUBLE_EQ(editor.paintedX(block("Date")), dateTo);
    Motion::finishAll();
    QTest::mouseRelease(canvas(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(block("Show").location.x() - showWidth / 2, block("Date").width + 6);

    // Dragged left over its neighbour: the neighbour moves right by the
    // dragged chip's width and the gap.
    lay(components({"First", "Second"}));
    const double before = block("First").location.x();
    const double secondWidth = block("Second").width;
    drag(1, QPoint(-int(block("First").width / 2 + 6 + 2), 0), false);
    EXPECT_DOUBLE_EQ(block("First").location.x(), before + secondWidth + 6);
    QTest::mouseRelease(canvas(), Qt::LeftButton);
    EXPECT_EQ(labels(host), (std::vector<QString>{"Second", "First"}));
}

TEST_F(ChipEditorTest, OnlyARemovableChipHasAButtonAndItsClickIsTheHosts) {
    removable = {2};
    lay(components({"Show", "Date"}));
    EXPECT_DOUBLE_EQ(block("Show").width, Editor::blocks(components({"Show"})).blocks[0].width)
        << "the button takes no width";
    // Where the first chip's button would be: a click there is a tap on the
    // chip, which does nothing.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, button(0));
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(handedBack.empty());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, button(1));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].labelBrief, "Date");
    EXPECT_EQ(labels(host), (std::vector<QString>{"Show"}));
    EXPECT_EQ(editor.currentBlocks().size(), 1u);
}

TEST_F(ChipEditorTest, AHostLayingTheChipsOutMidDragEndsItAndTheNextDragStartsAfresh) {
    lay(components({"A", "B", "C"}));
    drag(0, QPoint(30, 0), false);
    lay(host);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, body(0) + QPoint(30, 0));
    EXPECT_TRUE(handedBack.empty());
    EXPECT_FALSE(editor.draggedBlock());
    // A new drag of the last chip moves it from where it is.
    const double before = block("C").location.x();
    drag(2, QPoint(-3, 0), false);
    EXPECT_DOUBLE_EQ(block("C").location.x(), before - 3);
    QTest::mouseRelease(canvas(), Qt::LeftButton);
    EXPECT_EQ(labels(host), (std::vector<QString>{"A", "B", "C"}));
}

TEST_F(ChipEditorTest, TheDragStepsMoveTheChipsByTheirWidths) {
    // Two chips whose labels measure 20 and 40: 60 and 80 wide, centred at 30 and 106.
    auto layout = [] {
        Editor::Layout l;
        l.blocks = {{QUuid::createUuid(), {1, "A"}, QPointF(30, 11), 60},
                    {QUuid::createUuid(), {2, "B"}, QPointF(106, 11), 80}};
        l.stackWidth = 146;
        return l;
    };
    struct Case {
        const char* name;
        std::vector<double> steps; // the translation at each move
        double neighbourWhileDragging;
        double landed;
        std::vector<QString> order;
    };
    const std::vector<Case> cases{
        {"over the neighbour's centre", {50}, 40, 116, {"B", "A"}},
        {"short of it", {20}, 106, 30, {"A", "B"}},
        {"on past the end", {50, 500}, 40, 116, {"B", "A"}},
        {"before the start", {-100}, 106, 30, {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handedBack.clear();
        editor.setLayout(layout());
        const auto first = editor.currentBlocks()[0];
        for (const double dx : c.steps) editor.dragChanged(block("A"), dx);
        EXPECT_EQ(editor.draggedBlock(), first.id);
        EXPECT_DOUBLE_EQ(block("A").location.x(), std::clamp(30 + c.steps.back(), 30.0, 116.0));
        EXPECT_DOUBLE_EQ(block("B").location.x(), c.neighbourWhileDragging);
        editor.dragEnded(block("A"));
        EXPECT_DOUBLE_EQ(block("A").location.x(), c.landed);
        ASSERT_EQ(handedBack.size(), 1u);
        EXPECT_EQ(labels(handedBack[0]), c.order);
    }
    // An empty row is framed 6 wide.
    editor.setLayout(Editor::blocks({}));
    EXPECT_EQ(editor.widget()->width(), 6);
}

TEST_F(ChipEditorTest, ADisabledEditorTakesNoDrag) {
    lay(components({"A", "B"}));
    editor.setEnabled(false);
    drag(0, QPoint(200, 0));
    EXPECT_TRUE(handedBack.empty());
    EXPECT_EQ(labels(host), (std::vector<QString>{"A", "B"}));
}

TEST_F(ChipEditorTest, ChipsStandOnOneRowThatScrollsSidewaysToEveryChip) {
    lay(components({"Address", "Position X", "Position Y", "Position Z", "Rotation"}));
    const int narrow = editor.minimumSizeHint().width() + 20;
    editor.resize(narrow, 80);
    QCoreApplication::processEvents();
    ASSERT_LT(narrow, editor.sizeHint().width());
    EXPECT_EQ(editor.height(), 22) << "one row, however much room it is given";
    EXPECT_EQ(canvas()->size(), QSize(int(std::ceil(editor.stackWidth() + 12)), 22));
    std::vector<QRectF> shown;
    for (const auto& b : editor.currentBlocks()) {
        const QRectF rect = editor.chipRect(b).translated(-canvas()->pos());
        EXPECT_TRUE(QRectF(canvas()->rect()).contains(rect)) << b.customComponent.labelBrief.toStdString();
        EXPECT_DOUBLE_EQ(rect.center().y(), 11);
        for (const auto& other : shown) EXPECT_FALSE(rect.intersects(other));
        shown.push_back(rect);
    }
    const auto inSight = [&](const QString& label) {
        return QRectF(editor.viewport()->geometry()).contains(editor.chipRect(block(label)));
    };
    ASSERT_FALSE(inSight("Rotation"));
    // The wheel brings the far end into sight, and back.
    const auto turn = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent wheel(QPointF(10, 10), editor.mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(editor.viewport(), &wheel);
        }
    };
    turn(-20);
    EXPECT_TRUE(inSight("Rotation"));
    EXPECT_FALSE(inSight("Address"));
    // The last chip dragged to the start of the row: it stays in sight.
    drag(4, body(0) - body(4) - QPoint(10, 0));
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(labels(host),
              (std::vector<QString>{"Rotation", "Address", "Position X", "Position Y", "Position Z"}));
    EXPECT_TRUE(inSight("Rotation"));
    turn(20);
    EXPECT_TRUE(inSight("Rotation"));
}

} // namespace
} // namespace kestrin
