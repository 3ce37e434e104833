/*
 * Works through the geometry of a widget's box. A placement has a committed location and size,
 * plus passing values for a drag or resize: move and resize fill these in, endInteraction drops
 * them and endResize commits them. The composition supplies the limits, so most tests build widget
 * and composition together in Placed, while a placement made alone shows what happens without one.
 * The expected numbers follow from three rules: sides of at least 10, boxes kept inside the
 * composition, and edges snapped to a grid.
 */
#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// A widget of the given box in a composition of the given size.
struct Placed {
    std::shared_ptr<TestTextWidget> widget;
    std::unique_ptr<Composition> composition;
    // The composition gets no document, so a test that wants to see reports has to attach one.
    Placed(QPointF location, QSizeF size, QSizeF compositionSize = {1920, 1080}) {
        widget = TestTextWidget::make(false, location, size);
        composition = std::make_unique<Composition>(nullptr, compositionSize,
                                                    std::vector<std::shared_ptr<Widget>>{widget},
                                                    std::set<std::int64_t>{}, std::set<Resolution>{});
    }
    // Returns the widget's own placement by reference, so calls made through it change the widget
    // in the composition.
    WidgetPlacement& p() { return widget->placement(); }
};

TEST(WidgetPlacement, CreationAndRenderSize) {
    WidgetPlacement p(QUuid::createUuid(), QPointF(100, 50), QSizeF(200, 80));
    // The position is the centre: 100 + 200 / 2 and 50 + 80 / 2.
    EXPECT_EQ(p.position(), QPointF(200, 90));
    EXPECT_EQ(p.renderSize(), QSizeF(200, 80));
    const struct {
        // Render sizes are whole pixels with halves rounded up: 79.5 gives 80, 100.49 gives 100.
        QSizeF size, render;
    } cases[] = {{{200.5, 79.5}, {201, 80}}, {{100.49, 100.5}, {100, 101}}, {{10, 10}, {10, 10}}};
    for (const auto& c : cases) {
        p.setSize(c.size);
        EXPECT_EQ(p.renderSize(), c.render);
    }
    WidgetPlacement origin(QUuid::createUuid(), std::nullopt, QSizeF(20, 10));
    EXPECT_EQ(origin.location(), QPointF(0, 0));
    EXPECT_EQ(origin.position(), QPointF(10, 5));
}

TEST(WidgetPlacement, AnEqualLocationIsReportedButNotObserved) {
    CountingWidgetDocument document;
    Placed placed(QPointF(10, 10), QSizeF(100, 50));
    placed.composition->setPortableSettings(&document);
    SignalCount spy(&placed.p(), &WidgetPlacement::locationChanged);
    placed.p().setLocation(QPointF(10, 10));
    // Setting the same location sends no signal to observers, but the document is still told once,
    // after a delay.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(spinUntil([&] { return document.applied.size() == 1; }));
}

TEST(WidgetPlacement, DragTargetsSnapToTheNearerEdge) {
    const struct {
        QSizeF size;
        QPointF proposed;
        std::optional<double> snap;
        // Whichever edge lies closer to a grid line decides. For a centre x of 133 the edges are
        // 33 and 233; the right one is 7 from 240, so the centre moves to 140. Without a grid the
        // top left corner is rounded down: -3.2 - 20 = -23.2 becomes -24, which puts the centre at
        // -4.
        QPointF target;
    } cases[] = {
        {{200, 100}, {133, 77}, 60, {140, 70}},
        {{200, 100}, {165, 52}, 60, {160, 50}},
        {{31, 20}, {100.7, 50.2}, std::nullopt, {100.5, 50}},
        {{40, 40}, {-3.2, 7.9}, std::nullopt, {-4, 7}},
    };
    for (const auto& c : cases) {
        WidgetPlacement p(QUuid::createUuid(), QPointF(0, 0), c.size);
        p.move(c.proposed, c.snap);
        // During a drag the position follows the pointer unsnapped; only the target is on the
        // grid.
        EXPECT_EQ(p.position(), c.proposed);
        EXPECT_EQ(p.targetPosition(), c.target) << c.proposed.x() << "," << c.proposed.y();
    }
}

// The composition's bottom edge (700) lies between grid lines: the nearer
// line may be the one past it, and the target shows it there.
TEST(WidgetPlacement, ADragTargetMayLieOnTheGridLinePastTheEdge) {
    Placed placed(QPointF(400, 600), QSizeF(200, 100), QSizeF(1000, 700));
    placed.p().move(QPointF(500, 660), 60);
    // The top at 610 and the bottom at 710 are both 10 away from a line, 600 and 720. The bottom
    // edge wins the tie, so the centre goes to 670.
    EXPECT_EQ(placed.p().targetPosition(), QPointF(500, 670));
}

TEST(WidgetPlacement, EndInteractionClearsTheTransientState) {
    WidgetPlacement p(QUuid::createUuid(), QPointF(10, 10), QSizeF(100, 50));
    p.move(QPointF(300, 300), 20);
    p.setPositionOffset(std::pair(1.0, 2.0));
    p.endInteraction();
    EXPECT_FALSE(p.targetPosition());
    EXPECT_FALSE(p.positionOffset());
    // The drag never touched the location, so the centre falls back to 10 + 50 and 10 + 25.
    EXPECT_EQ(p.position(), QPointF(60, 35));
}

TEST(WidgetPlacement, ResizeHandlesStopAtTheOppositeEdgeAndTheComposition) {
    // The starting box spans 500 to 700 across and 100 to 200 down. A handle uses just its own
    // axis of the edge point, so the 0 in the other coordinate has no effect.
    const struct {
        WidgetResizeDirection direction;
        QPointF edge;
        QSizeF size;     // unsnapped
        QPointF centre;  // unsnapped
    } cases[] = {
        // left handle past the right edge stops at right edge - s (s = 20)
        {WidgetResizeDirection::leading, {900, 0}, {20, 100}, {690, 150}},
        // left handle past the composition's left side stops at 0
        {WidgetResizeDirection::leading, {-50, 0}, {700, 100}, {350, 150}},
        // right handle past W stops at W
        {WidgetResizeDirection::trailing, {5000, 0}, {1420, 100}, {1210, 150}},
        // bottom handle above the top edge stops at top + s
        {WidgetResizeDirection::down, {0, 10}, {200, 20}, {600, 110}},
        {WidgetResizeDirection::up, {0, 50}, {200, 150}, {600, 125}},
    };
    for (const auto& c : cases) {
        Placed placed(QPointF(500, 100), QSizeF(200, 100));
        const auto moved = placed.p().resize(c.direction, false, true, c.edge, 20, 1920, 1080);
        ASSERT_TRUE(moved);
        EXPECT_EQ(placed.p().resizeSize(), c.size);
        EXPECT_EQ(placed.p().resizePosition(), c.centre);
    }
}

TEST(WidgetPlacement, ResizeSnapsTheMovedEdgesAndReportsTheirTravel) {
    Placed placed(QPointF(500, 100), QSizeF(200, 100));
    // The dragged corner snaps from (733, 247) to (740, 240). That makes the size 240 by 140
    // around (620, 170), and the travel is measured from the old corner at (700, 200).
    const auto moved = placed.p().resize(WidgetResizeDirection::downTrailing, false, true, QPointF(733, 247), 20, 1920, 1080);
    ASSERT_TRUE(moved);
    EXPECT_EQ(placed.p().targetSize(), QSizeF(240, 140));
    EXPECT_EQ(placed.p().targetPosition(), QPointF(620, 170));
    EXPECT_EQ(*moved, QPointF(40, 40));
    // Another selected widget follows without snapping and returns nothing.
    Placed other(QPointF(100, 100), QSizeF(100, 100));
    // The corner goes straight to 240, giving sides of 140, and no target is set.
    EXPECT_FALSE(other.p().resize(WidgetResizeDirection::downTrailing, false, false, QPointF(240, 240), 20, 1920, 1080));
    EXPECT_EQ(other.p().resizeSize(), QSizeF(140, 140));
    EXPECT_FALSE(other.p().targetSize());
}

TEST(WidgetPlacement, KeepingTheRatioNeverOutgrowsTheRoomAndGivesWholeWidths) {
    Placed placed(QPointF(100, 900), QSizeF(300, 100));
    // The ratio is 3 to 1. The pointer asks for a width of 1400, but there are only 1080 - 900 =
    // 180 pixels below the top edge, which allows 540.
    placed.p().resize(WidgetResizeDirection::downTrailing, true, true, QPointF(1500, 1000), 20, 1920, 1080);
    const auto size = *placed.p().targetSize();
    EXPECT_LE(size.height(), 1080 - 900);
    EXPECT_EQ(size.width(), std::floor(size.width()));
    EXPECT_EQ(size, QSizeF(540, 180));
    // Dragging up keeps the bottom edge at 900 + 100 = 1000, so the height can reach 1000 and the
    // width 3000. The resize above isn't committed, so the original box still counts.
    EXPECT_EQ(placed.p().widthKeepingAspectRatio(WidgetResizeDirection::upLeading, 90000, 20, 1080), 3000);
}

TEST(WidgetPlacement, CommittingAResizeLimitsSizeAndPlace) {
    Placed placed(QPointF(0, 0), QSizeF(100, 100));
    placed.p().setResizeSize(QSizeF(5, 5000));
    placed.p().setResizePosition(QPointF(960, 540));
    placed.p().endResize();
    // The size is limited first, to 10 by 1080, and the location then follows from the pending
    // centre: 960 - 5 = 955 and 540 - 540 = 0.
    EXPECT_EQ(placed.p().size(), QSizeF(10, 1080));
    EXPECT_EQ(placed.p().location(), QPointF(955, 0));
    EXPECT_FALSE(placed.p().resizeSize());

    Placed nothingPending(QPointF(5, 5), QSizeF(100, 100));
    nothingPending.p().setResizeSize(QSizeF(50, 50));
    // A commit needs both a pending size and a pending position. With the size alone nothing is
    // applied, and the size stays pending.
    nothingPending.p().endResize();
    EXPECT_EQ(nothingPending.p().size(), QSizeF(100, 100));
    EXPECT_TRUE(nothingPending.p().resizeSize());
}

TEST(WidgetPlacement, SetSizeKeepsWithinLimitsAndTheComposition) {
    const struct {
        QPointF location;
        QSizeF requested;
        // The ratio kept is that of the requested size, not of the current square box: 100 by 4000
        // shrinks by 0.27 to 27 by 1080. A box that grows past an edge is moved back, as in 1920 -
        // 400 = 1520.
        bool keep;
        QSizeF size;
        QPointF after;
    } cases[] = {
        {{0, 0}, {5, 5}, false, {10, 10}, {0, 0}},
        {{1800, 1000}, {400, 200}, false, {400, 200}, {1520, 880}},
        {{0, 0}, {4000, 2000}, true, {1920, 960}, {0, 0}},
        {{0, 0}, {100, 4000}, true, {27, 1080}, {0, 0}},
        {{0, 0}, {3000, 20}, true, {1920, 12.8}, {0, 0}},
    };
    for (const auto& c : cases) {
        Placed placed(c.location, QSizeF(100, 100));
        placed.p().setSize(c.requested, c.keep);
        // Scaling to the ratio may leave rounding errors, so the sides are compared with a small
        // tolerance.
        EXPECT_NEAR(placed.p().size().width(), c.size.width(), 1e-9);
        EXPECT_NEAR(placed.p().size().height(), c.size.height(), 1e-9);
        EXPECT_EQ(placed.p().location(), c.after);
    }
    // Outside a composition every side is exactly 10.
    WidgetPlacement loose(QUuid::createUuid(), QPointF(3, 3), QSizeF(100, 100));
    loose.setSize(QSizeF(500, 500), false);
    EXPECT_EQ(loose.size(), QSizeF(10, 10));
}

TEST(WidgetPlacement, TinyCompositionsNeverClampWithAnEmptyRange) {
    // Under 10 px no size is allowed; the limits collapse to 10 instead of lo > hi.
    Placed placed(QPointF(2, 2), QSizeF(6, 6), QSizeF(8, 8));
    placed.p().setSize(QSizeF(4, 4), true);
    EXPECT_EQ(placed.p().size(), QSizeF(10, 10));
    // A box of 10 has no room in a composition of 8, so its only allowed location is 0.
    EXPECT_EQ(placed.p().location(), QPointF(0, 0));
    placed.p().setResizeSize(QSizeF(3, 3));
    placed.p().setResizePosition(QPointF(4, 4));
    placed.p().endResize();
    EXPECT_EQ(placed.p().size(), QSizeF(10, 10));
}

TEST(WidgetPlacement, ScaleAndReanchor) {
    Placed scaled(QPointF(100, 100), QSizeF(200, 50), QSizeF(3840, 2160));
    scaled.p().scale(2, 0.1);
    EXPECT_EQ(scaled.p().location(), QPointF(200, 10));
    // The height would be 50 * 0.1 = 5 and is raised to the minimum of 10.
    EXPECT_EQ(scaled.p().size(), QSizeF(400, 10));

    const struct {
        // The anchor decides how much of the lost 640 by 360 is taken off the location: nothing at
        // the top left, all at the bottom right, half at the centre. So 800 - 320 = 480 and 400 -
        // 180 = 220.
        CompositionScaleDirection anchor;
        QPointF from;
        QPointF to;
    } cases[] = {
        {CompositionScaleDirection::center, {800, 400}, {480, 220}},
        {CompositionScaleDirection::topLeft, {800, 400}, {800, 400}},
        {CompositionScaleDirection::bottomRight, {800, 400}, {160, 40}},
        {CompositionScaleDirection::top, {800, 400}, {480, 400}},
        {CompositionScaleDirection::right, {800, 400}, {160, 220}},
        {CompositionScaleDirection::center, {1800, 1000}, {1080, 520}}, // pushed back inside
        {CompositionScaleDirection::center, {100, 100}, {0, 0}},
    };
    for (const auto& c : cases) {
        Placed placed(c.from, QSizeF(200, 200), QSizeF(1280, 720));
        placed.p().reposition(c.anchor, QSizeF(1920, 1080), QSizeF(1280, 720));
        EXPECT_EQ(placed.p().location(), c.to) << static_cast<int>(c.anchor);
    }
    Placed big(QPointF(0, 0), QSizeF(1900, 1000), QSizeF(1280, 720));
    big.p().reposition(CompositionScaleDirection::center, QSizeF(1920, 1080), QSizeF(1280, 720));
    // A box larger than the new composition is cut down to it, on both sides here.
    EXPECT_EQ(big.p().size(), QSizeF(1280, 720));
}

TEST(WidgetPlacement, AlignToAReferenceStaysInside) {
    WidgetPlacement reference(QUuid::createUuid(), QPointF(1800, 900), QSizeF(100, 100));
    const struct {
        // One axis moves and the other keeps its value. Leading would put x at 1800, but the box
        // is 200 wide, so it stops at 1720; trailing fits, with 1900 - 200 = 1700. Middle lines up
        // the centres: 950 - 60 = 890.
        CompositionAlignment alignment;
        QPointF to;
    } cases[] = {
        {CompositionAlignment::leading, {1720, 100}}, {CompositionAlignment::trailing, {1700, 100}},
        {CompositionAlignment::center, {1720, 100}},  {CompositionAlignment::top, {50, 900}},
        {CompositionAlignment::bottom, {50, 880}},    {CompositionAlignment::middle, {50, 890}},
    };
    for (const auto& c : cases) {
        Placed placed(QPointF(50, 100), QSizeF(200, 120));
        placed.p().align(c.alignment, reference, QSizeF(1920, 1080));
        EXPECT_EQ(placed.p().location(), c.to) << static_cast<int>(c.alignment);
    }
}

TEST(WidgetPlacement, RangesWithAndWithoutComposition) {
    Placed placed(QPointF(30, 40), QSizeF(200, 100));
    EXPECT_EQ(placed.p().xRange(200), std::pair(0.0, 1720.0));
    // A box taller than the composition leaves 0 as its only place, not a negative upper end.
    EXPECT_EQ(placed.p().yRange(2000), std::pair(0.0, 0.0));
    WidgetPlacement loose(QUuid::createUuid(), QPointF(30, 40), QSizeF(200, 100));
    // Without a composition the upper end is the placement's own x of 30.
    EXPECT_EQ(loose.xRange(200), std::pair(0.0, 30.0));
    // With the bounds crossed the lower one wins, a case in which std::clamp has undefined
    // behaviour.
    EXPECT_EQ(clampSafe(5, 10, 2), 10);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
}

} // namespace
