// The editing canvas over a real settings document, driven with mouse and
// key events: moves, snapping and clamping at several zooms, resize handles
// and their limits, the selection rules, arrow keys, one stored change per
// drag, and the arrange commands of the menu bar. Plus the zoom and grid
// arithmetic the canvas relies on.
#include "../../models/layout/LayoutTestSupport.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppShortcut.h"
#include "models/capture/CameraPreview.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ViewMotion.h"
#include "views/composition/CanvasTransform.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionGridView.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetResizeHandle.h"
#include "views/composition/WidgetView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/main/CameraViewContainer.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleHints>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using D = WidgetResizeDirection;

// ---- Arithmetic ----

TEST(CanvasTransformMath, ZoomControlStepsAndLimits) {
    const std::vector<std::tuple<double, double, double>> steps{
        // zoom, out, in
        {1, 1, 2}, {2.5, 2, 3}, {2, 1, 3}, {0.8, 1, 1}, {3.7, 3, 4}, {3, 2, 4}, {4, 3, 4},
    };
    for (const auto& [z, out, in] : steps) {
        EXPECT_EQ(canvasZoomOutTarget(z), out) << z;
        EXPECT_EQ(canvasZoomInTarget(z), in) << z;
    }
    // About the container's centre, shifts within their limits.
    const auto zoomed = zoomedCanvasTransform({}, 1, 2, QSizeF(1000, 600), QSizeF(800, 450));
    EXPECT_EQ(zoomed, (CanvasTransform{2, 0, 0, 2, -500, -300}));
    // No container: the picture keeps covering its own frame.
    const auto settled = settledCanvasTransform({2, 0, 0, 2, -900, 50}, QSizeF(0, 0), QSizeF(800, 450));
    EXPECT_EQ(settled, (CanvasTransform{2, 0, 0, 2, -800, 0}));
    const auto capped = settledCanvasTransform({6, 0, 0, 0.5, 0, 0}, QSizeF(0, 0), QSizeF(800, 450));
    EXPECT_EQ(capped.a, 4);
    EXPECT_EQ(capped.d, 1);
    EXPECT_EQ(ZoomControl::zoomText(1.5).left(3), "150");
    EXPECT_EQ(ZoomControl::zoomText(7).left(3), "400");
    EXPECT_EQ(ZoomControl::zoomText(0.5).left(3), "100");
}

// The zoom reads as the locale writes a percentage, and follows a change of
// locale; each button is one square of the strip's size.
TEST(ZoomStrip, ThePercentageIsTheLocalesAndEveryButtonIsASquare) {
    CompositionCanvasState state;
    ZoomControl strip(state, 16);
    state.show(CanvasTransform::zoom(1.5, {0, 0}));
    strip.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(strip.zoomLabel()->text(), QStringLiteral("150%"));
    strip.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(strip.zoomLabel()->text(), QStringLiteral("150\u00a0%"));
    strip.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(strip.zoomLabel()->text(), QStringLiteral("%150"));
    for (auto* button : {strip.fitButton(), strip.zoomOutButton(), strip.zoomInButton()})
        EXPECT_EQ(button->size(), QSize(16, 16)) << button->objectName().toStdString();
}

TEST(CanvasTransformMath, TransformOperations) {
    const CanvasTransform t{2, 0, 0, 3, 10, 20};
    EXPECT_EQ(t.translatedBy(5, 5), (CanvasTransform{2, 0, 0, 3, 20, 35}));
    EXPECT_EQ(t.followedBy(CanvasTransform::zoom(2, {0, 0})), (CanvasTransform{4, 0, 0, 6, 20, 40}));
    EXPECT_EQ(CanvasTransform::zoom(4, {100, 50}), (CanvasTransform{4, 0, 0, 4, -300, -150}));
}

TEST(CanvasTransformMath, ARecordedPinchEndIsKeptOverThePicture) {
    CompositionCanvasState state;
    state.setCameraViewSize(QSizeF(800, 450));
    // Recorded when a pinch about the right edge passed 4: its shift leaves
    // a gap at the left.
    state.settle(CanvasTransform{4, 0, 0, 4, 100, -50});
    EXPECT_EQ(state.transform(), (CanvasTransform{4, 0, 0, 4, 0, -50}));
    EXPECT_EQ(state.lastTransform(), state.transform());
}

TEST(CompositionGridDrawing, ActiveDivisionAndLineWidth) {
    const CompositionGrid grid = Composition(nullptr, QSizeF(1920, 1080), {}, {}, {}).grid();
    ASSERT_EQ(grid.zoomDivisions().size(), 3u);
    const double s = grid.zoomDivisions()[0].spacing;
    EXPECT_EQ(activeZoomDivisionSpacing(grid, 0.9), std::nullopt);
    EXPECT_EQ(activeZoomDivisionSpacing(grid, 1.9), s);
    EXPECT_EQ(activeZoomDivisionSpacing(grid, 2), s / 2);
    EXPECT_EQ(activeZoomDivisionSpacing(grid, 7), s / 4);
    // Dots and dashes halve below 24 points a step.
    EXPECT_EQ(compositionGridPaths(grid, 1, 23.9 / s, 4).lineWidth, 2);
    EXPECT_EQ(compositionGridPaths(grid, 1, 24 / s, 4).lineWidth, 4);
    EXPECT_TRUE(compositionGridPaths(grid, 0.5, 1, 4).empty());
}

TEST(WidgetResizeAreas, EdgeAreasFromFourAndAQuarterRadii) {
    const double r = 10;
    const auto directions = [&](QSizeF size) {
        std::vector<D> list;
        for (const auto& area : widgetResizeHitAreas(size, r, 8)) list.push_back(area.direction);
        return list;
    };
    const std::vector<D> corners{D::upLeading, D::upTrailing, D::downTrailing, D::downLeading};
    EXPECT_EQ(directions({42.5, 42.5}), corners);
    auto wide = corners;
    wide.insert(wide.end(), {D::up, D::down});
    EXPECT_EQ(directions({42.6, 42.5}), wide);
    auto tall = corners;
    tall.insert(tall.end(), {D::leading, D::trailing});
    EXPECT_EQ(directions({20, 100}), tall);
    // The up area is its whole rectangle, the down area only its circle.
    const auto areas = widgetResizeHitAreas({200, 100}, r, 8);
    const auto find = [&](D d) { return *std::find_if(areas.begin(), areas.end(), [d](auto& a) { return a.direction == d; }); };
    EXPECT_TRUE(find(D::up).contains({100 + 11, 11}));
    EXPECT_FALSE(find(D::down).contains({100 + 11, 100 + 11}));
    EXPECT_TRUE(find(D::down).contains({100, 100 + 5}));
    // The box draws its edge handles by the same rule, on the stored size.
    EXPECT_EQ(widgetHandleFrames({200, 100}, {42.5, 42.5}, r).size(), 4u);
    EXPECT_EQ(widgetHandleFrames({20, 20}, {42.6, 42.6}, r).size(), 8u);
}

TEST(WidgetViewStyle, FillIsLighterOnlyForTheSelectedWidgetWhileTargetsShow) {
    WidgetViewStyle style;
    EXPECT_EQ(widgetViewFillOpacity(style), 0.4);
    style.targetsOpacity = 1;
    EXPECT_EQ(widgetViewFillOpacity(style), 0.4);
    style.isSelected = true;
    EXPECT_EQ(widgetViewFillOpacity(style), 0.2);
}

TEST(ViewMotion, CurvesEndOnTheirTargetAndARetargetStartsWhereTheValueIsShown) {
    struct Case {
        const char* name;
        MotionCurve curve;
        int durationMs;
        double half; // progress at half the duration
    };
    const std::vector<Case> cases{
        {"linear", MotionCurve::linear(0.3), 300, 0.5},
        {"ease in and out", MotionCurve::easeInOut(0.3), 300, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve.durationMs(), c.durationMs);
        EXPECT_DOUBLE_EQ(c.curve.progress(c.durationMs / 2000.0), c.half);
        EXPECT_DOUBLE_EQ(c.curve.progress(c.durationMs / 1000.0), 1);
    }
    EXPECT_LT(MotionCurve::easeInOut(0.3).progress(0.075), 0.25) << "slow at the start";
    // A spring swings a little past its end and has come to rest by its duration.
    const auto spring = MotionCurve::spring(0.15, 0.85);
    double most = 0;
    for (int ms = 0; ms <= spring.durationMs(); ++ms) most = std::max(most, spring.progress(ms / 1000.0));
    EXPECT_GT(most, 1);
    EXPECT_LT(most, 1.02);
    EXPECT_NEAR(spring.progress(spring.durationMs() / 1000.0), 1, 0.002);
    EXPECT_LT(spring.durationMs(), 300);

    Motion motion;
    int steps = 0;
    motion.onStep([&] { ++steps; });
    motion.follow({10}, MotionCurve::linear(0.1));
    EXPECT_EQ(motion.value(), std::vector<double>{10}) << "the first value shows at once";
    EXPECT_FALSE(motion.isMoving());
    motion.follow({20}, MotionCurve::linear(0.1));
    ASSERT_TRUE(motion.isMoving());
    motion.pause();
    motion.setCurrentTime(50);
    EXPECT_DOUBLE_EQ(motion.value()[0], 15);
    // Sent elsewhere half-way: from 15, not from 10 or 20.
    motion.follow({35}, MotionCurve::linear(0.1));
    motion.pause();
    motion.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(motion.value()[0], 15);
    motion.setCurrentTime(50);
    EXPECT_DOUBLE_EQ(motion.value()[0], 25);
    motion.setCurrentTime(100);
    EXPECT_EQ(motion.value(), std::vector<double>{35});
    EXPECT_FALSE(motion.isMoving());
    // A spring sent elsewhere keeps its speed: it goes on the way it went.
    motion.follow({135}, spring);
    motion.pause();
    motion.setCurrentTime(40);
    const double before = motion.value()[0];
    motion.follow({-100}, spring);
    motion.pause();
    motion.setCurrentTime(5);
    EXPECT_GT(motion.value()[0], before) << "no stop dead when the target turns round";
    Motion::finishAll();
    EXPECT_EQ(motion.value(), std::vector<double>{-100});
    EXPECT_GT(steps, 5);
}

// ---- The canvas over a document ----

class CompositionCanvasTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        composition = document.composition(document.addComposition(Resolution(1920, 1080)));
        document.activateComposition(composition->id(), std::nullopt);
        // On the grid of every zoom (60, 30 and 15 pixels at 1080p).
        a = add(QPointF(480, 240), QSizeF(360, 180));
        b = add(QPointF(960, 600), QSizeF(360, 180));
        camera = new CameraViewContainer(&preview);
        arrange = std::make_unique<ArrangeActions>(*scene, &document, nullptr);
        container = std::make_unique<CompositionViewContainer>(camera, *scene, *arrange);
        container->resize(960, 540);
        container->setComposition(composition.get());
        scene->setIsLayoutVisible(true);
        container->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    }
    void TearDown() override {
        container.reset();
        arrange.reset();
    }

    std::shared_ptr<Widget> add(QPointF location, QSizeF size) {
        auto widget = composition->addWidget(test::testKind);
        widget->placement().setSize(size);
        widget->placement().setLocation(location);
        return widget;
    }
    WidgetsLayout* layer() const { return container->canvas()->widgetsLayout(); }
    double m() const { return layer()->modifier(); }
    double snap() const { return *layer()->snapInterval(); }
    QPointF centreOf(const Widget& w) const { return const_cast<Widget&>(w).placement().position() * m(); }
    void zoomTo(double zoom) {
        container->state().setZoom(zoom);
        Motion::finishAll();
        ASSERT_TRUE(layer()->isVisible());
        ASSERT_DOUBLE_EQ(layer()->zoom(), zoom);
    }

    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, layer()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(layer(), &event);
    }
    // Press, move in steps, release: as a hand would drag.
    void drag(QPointF from, QPointF by, Qt::KeyboardModifiers modifiers = {}, int steps = 8) {
        send(QEvent::MouseButtonPress, from, modifiers);
        for (int i = 1; i <= steps; ++i) send(QEvent::MouseMove, from + by * (double(i) / steps), modifiers);
        send(QEvent::MouseButtonRelease, from + by, modifiers);
    }
    void click(const Widget& w, Qt::KeyboardModifiers modifiers = {}) {
        send(QEvent::MouseButtonPress, centreOf(w), modifiers);
        send(QEvent::MouseButtonRelease, centreOf(w), modifiers);
    }
    std::set<QUuid> selection() const { return scene->selectedLayoutWidgetIds(); }
    // A point of the layer in the container's window, where a mouse delivers it.
    QWindow* window() const { return container->windowHandle(); }
    QPoint inWindow(QPointF onLayer) const { return layer()->mapTo(container.get(), onLayer.toPoint()); }

    PortableSettings document;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<Composition> composition;
    std::shared_ptr<Widget> a, b;
    CameraPreview preview;
    CameraViewContainer* camera = nullptr;
    std::unique_ptr<ArrangeActions> arrange;
    std::unique_ptr<CompositionViewContainer> container;
};

TEST_F(CompositionCanvasTest, TheCanvasFitsThePictureAndShowsTheLayoutOnlyInLayoutMode) {
    EXPECT_DOUBLE_EQ(m(), 0.5);
    EXPECT_TRUE(layer()->isVisible());
    EXPECT_EQ(layer()->geometry(), QRect(0, 0, 960, 540));
    scene->setIsLayoutVisible(false);
    EXPECT_FALSE(layer()->isVisible());
    EXPECT_FALSE(container->controls()->isVisible());
    scene->setIsLayoutVisible(true);
    EXPECT_TRUE(container->controls()->isVisible());
}

TEST_F(CompositionCanvasTest, ADragMovesByThePointerOverTheZoomInCompositionPixels) {
    for (double zoom : {1.0, 2.0, 4.0}) {
        zoomTo(zoom);
        a->placement().setLocation(QPointF(480, 240));
        // Five grid steps right and two down, in canvas points at this zoom.
        const QPointF by = QPointF(5 * snap(), 2 * snap()) * m();
        drag(centreOf(*a) + QPointF(3, 3), by);
        EXPECT_EQ(a->placement().location(), QPointF(480 + 5 * snap(), 240 + 2 * snap())) << zoom;
        EXPECT_EQ(a->placement().targetPosition(), std::nullopt) << zoom;
        EXPECT_EQ(layer()->targetsOpacity(), 0) << zoom;
    }
}

TEST_F(CompositionCanvasTest, ARestingPointerShowsTheTargetWhereTheWidgetWillLand) {
    QImage white(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    preview.updateImage(white);
    preview.updateStatus(CameraPreview::Status::started);
    camera->setActiveVideoCaptureResolution(Resolution(1920, 1080));
    // Where the target will lie left of the dragged box.
    const QPoint targetOnly = (QPointF(480 - snap() + 9, 240 + 90) * m()).toPoint();
    const auto lightness = [&] { return container->grab().toImage().pixelColor(targetOnly).lightness(); };
    ASSERT_TRUE(test::spinUntil([&] { return lightness() > 200; }, 5000ms)) << "the white picture shows";
    const int before = lightness();
    const QPointF from = centreOf(*a);
    const QPointF to = from + QPointF(-snap() * 2 / 3, 0) * m();
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, to);
    for (int i = 0; i < 40; ++i) send(QEvent::MouseMove, to);
    ASSERT_TRUE(a->placement().targetPosition());
    EXPECT_EQ(*a->placement().targetPosition(), QPointF(480 - snap() + 180, 240 + 90)) << "the nearer grid line";
    EXPECT_EQ(layer()->targetsOpacity(), 1);
    Motion::finishAll();
    EXPECT_LT(lightness(), before) << "the target darkens the picture";
    send(QEvent::MouseButtonRelease, to);
    EXPECT_EQ(a->placement().location(), QPointF(480 - snap(), 240));
}

TEST_F(CompositionCanvasTest, ReleasingLandsOnTheGridAndShiftOnWholePixels) {
    // Off the grid by a third of a step: the nearer edge snaps.
    const QPointF third = QPointF(snap() / 3, 0) * m();
    drag(centreOf(*a), third);
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
    drag(centreOf(*a), QPointF(snap() * 2 / 3, 0) * m());
    EXPECT_EQ(a->placement().location(), QPointF(480 + snap(), 240));
    // Shift: no snapping, the top-left corner rounded down.
    a->placement().setLocation(QPointF(480, 240));
    drag(centreOf(*a), QPointF(7.5, 3.25) * m(), Qt::ShiftModifier);
    EXPECT_EQ(a->placement().location(), QPointF(487, 243));
}

TEST_F(CompositionCanvasTest, TheSelectionStaysInsideTheCompositionAndKeepsItsSpacing) {
    scene->selectLayoutWidgets({a->id()});
    scene->addLayoutWidgetToSelection(b->id());
    const QPointF gap = b->placement().location() - a->placement().location();
    drag(centreOf(*b), QPointF(-3000, -3000));
    EXPECT_EQ(a->placement().location(), QPointF(0, 0));
    EXPECT_EQ(b->placement().location(), gap);
    // Into the far corner: the widget's edges on the composition's.
    scene->selectLayoutWidgets({b->id()});
    drag(centreOf(*b), QPointF(5000, 5000));
    EXPECT_EQ(b->placement().location(), QPointF(1920 - 360, 1080 - 180));
}

TEST_F(CompositionCanvasTest, DraggingAnUnselectedWidgetMovesItAloneUnlessControlJoinsIt) {
    scene->selectLayoutWidgets({a->id()});
    drag(centreOf(*b), QPointF(-2 * snap(), 0) * m());
    EXPECT_EQ(selection(), (std::set<QUuid>{b->id()}));
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
    EXPECT_EQ(b->placement().location(), QPointF(960 - 2 * snap(), 600));
    drag(centreOf(*a), QPointF(0, snap()) * m(), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id(), b->id()}));
    EXPECT_EQ(a->placement().location(), QPointF(480, 240 + snap()));
    EXPECT_EQ(b->placement().location(), QPointF(960 - 2 * snap(), 600 + snap()));
}

TEST_F(CompositionCanvasTest, ADragIsOneStoredChange) {
    int stored = 0;
    QObject::connect(&a->placement(), &WidgetPlacement::locationChanged, [&] { ++stored; });
    const QPointF from = centreOf(*a);
    send(QEvent::MouseButtonPress, from);
    for (int i = 1; i <= 40; ++i) send(QEvent::MouseMove, from + QPointF(i * 3, i));
    EXPECT_EQ(stored, 0) << "the live centre moves, the stored location waits";
    EXPECT_NE(a->placement().position(), QPointF(660, 330));
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
    send(QEvent::MouseButtonRelease, from + QPointF(120, 40));
    EXPECT_EQ(stored, 1);
}

TEST_F(CompositionCanvasTest, ClicksSelectAsTheRulesSay) {
    click(*a);
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id()}));
    click(*a);
    EXPECT_TRUE(selection().empty()) << "a click on the only selected widget deselects it";
    click(*a);
    click(*b, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::set<QUuid>{b->id()})) << "shift-click is a plain click";
    click(*a, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id(), b->id()}));
    EXPECT_EQ(scene->orderedSelectedLayoutWidgetIds().back(), a->id());
    click(*b);
    EXPECT_EQ(selection(), (std::set<QUuid>{b->id()})) << "a plain click in a group keeps only that one";
    click(*b, Qt::ControlModifier);
    EXPECT_TRUE(selection().empty());
    // Double click: only this one, and the inspector on its widgets page.
    scene->selectLayoutWidgets({a->id(), b->id()});
    send(QEvent::MouseButtonPress, centreOf(*a));
    send(QEvent::MouseButtonRelease, centreOf(*a));
    send(QEvent::MouseButtonDblClick, centreOf(*a));
    send(QEvent::MouseButtonRelease, centreOf(*a));
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id()}));
    EXPECT_TRUE(scene->isMainViewInspectorPresented());
    EXPECT_EQ(scene->mainViewInspectorPage(), MainInspectorPage::widgets);
}

// Each widget is its box with its own handles on top, later widgets over
// earlier ones: a later box lying over the earlier widget's corner takes the
// press, and the drag moves it; the earlier widget keeps its size.
TEST_F(CompositionCanvasTest, ALaterBoxOverAnEarlierWidgetsHandleTakesThePress) {
    // a spans 480..840 x 240..420; c covers its lower trailing corner.
    const auto c = add(QPointF(780, 380), QSizeF(360, 180));
    scene->selectLayoutWidgets({a->id()});
    Motion::finishAll();
    const QPointF corner = (a->placement().location() + QPointF(360, 180)) * m() - QPointF(3, 3);
    ASSERT_TRUE(c->placement().location().x() * m() < corner.x() && c->placement().location().y() * m() < corner.y());
    QTest::mousePress(window(), Qt::LeftButton, {}, inWindow(corner));
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(window(), inWindow(corner + QPointF(5 * i, 5 * i)));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, inWindow(corner + QPointF(30, 30)));
    EXPECT_EQ(a->placement().size(), QSizeF(360, 180));
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
    EXPECT_EQ(selection(), (std::set<QUuid>{c->id()}));
    EXPECT_NE(c->placement().location(), QPointF(780, 380));

    // A selected widget's handles lie over its own box and every earlier
    // one: c's upper leading corner, inside a's box, resizes c.
    c->placement().setLocation(QPointF(780, 380));
    scene->selectLayoutWidgets({c->id()});
    Motion::finishAll();
    const QPointF upLeading = c->placement().location() * m() + QPointF(3, 3);
    ASSERT_TRUE(layer()->boxFrame(*a).contains(upLeading));
    const QPointF by(-snap() * m(), -snap() * m());
    QTest::mousePress(window(), Qt::LeftButton, {}, inWindow(upLeading));
    QTest::mouseMove(window(), inWindow(upLeading + by / 2));
    QTest::mouseMove(window(), inWindow(upLeading + by));
    ASSERT_TRUE(c->placement().resizeSize());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, inWindow(upLeading + by));
    EXPECT_EQ(c->placement().size().width(), 360 + snap());
    EXPECT_GT(c->placement().size().height(), 180);
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
}

// Double clicks belong to the primary button, as single presses do.
TEST_F(CompositionCanvasTest, ARightDoubleClickOnAWidgetChangesNothing) {
    scene->selectLayoutWidgets({a->id(), b->id()});
    ASSERT_FALSE(scene->isMainViewInspectorPresented());
    QTest::mouseDClick(window(), Qt::RightButton, {}, inWindow(centreOf(*a)));
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id(), b->id()}));
    EXPECT_FALSE(scene->isMainViewInspectorPresented());
    // The primary button's double click does it.
    QTest::mouseDClick(window(), Qt::LeftButton, {}, inWindow(centreOf(*a)));
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id()}));
    EXPECT_TRUE(scene->isMainViewInspectorPresented());
}

TEST_F(CompositionCanvasTest, ResizeHandlesSnapTheDraggedEdgeAndKeepTheMinimumSize) {
    scene->selectLayoutWidgets({a->id()});
    const QPointF origin = (a->placement().location()) * m();
    const QSizeF box = a->placement().size() * m();
    const QPointF trailing = origin + QPointF(box.width(), box.height() / 2);
    // Off the grid by a third of a step: the live width follows, the stored one snaps.
    const double over = snap() / 3;
    send(QEvent::MouseButtonPress, trailing);
    send(QEvent::MouseMove, trailing + QPointF(over * m(), 0));
    ASSERT_TRUE(a->placement().resizeSize());
    EXPECT_NEAR(a->placement().resizeSize()->width(), 360 + over, 1e-9);
    EXPECT_EQ(layer()->targetsOpacity(), 1);
    send(QEvent::MouseButtonRelease, trailing + QPointF(over * m(), 0));
    EXPECT_EQ(a->placement().size(), QSizeF(360, 180));
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));

    // The leading edge dragged past the trailing one stops a step short of it.
    const QPointF leading = origin + QPointF(0, box.height() / 2);
    send(QEvent::MouseButtonPress, leading);
    send(QEvent::MouseMove, leading + QPointF(2000, 0));
    ASSERT_TRUE(a->placement().resizeSize());
    EXPECT_EQ(a->placement().resizeSize()->width(), snap());
    send(QEvent::MouseButtonRelease, leading + QPointF(2000, 0));
    EXPECT_GE(a->placement().size().width(), WidgetPlacement::minimumSide);
    EXPECT_EQ(a->placement().size().width(), snap());
    EXPECT_EQ(a->placement().location().x() + a->placement().size().width(), 840);
}

TEST_F(CompositionCanvasTest, ASnappedDropLandsWhereItsTargetShowedAlsoAtAnEdgeOffTheGrid) {
    // 700 pixels high: the grid's last line lies past the bottom edge.
    auto odd = document.composition(document.addComposition(Resolution(1000, 700)));
    document.activateComposition(odd->id(), std::nullopt);
    container->setComposition(odd.get());
    ASSERT_TRUE(layer()->isVisible());
    ASSERT_NE(std::fmod(700, snap()), 0);
    auto widget = odd->addWidget(test::testKind);
    auto& p = widget->placement();
    p.setSize(QSizeF(250, 156));
    p.setLocation(QPointF(100, 300));
    scene->selectLayoutWidgets({widget->id()});
    const auto targetBox = [&] {
        const QSizeF size = p.targetSize().value_or(p.size());
        return QRectF(*p.targetPosition() - QPointF(size.width() / 2, size.height() / 2), size);
    };
    const auto hold = [&](QPointF from, QPointF by) {
        send(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 8; ++i) send(QEvent::MouseMove, from + by * (i / 8.0));
    };

    // Moved down against the bottom edge.
    const QPointF centre = p.position() * m();
    hold(centre, QPointF(0, 2000));
    ASSERT_TRUE(p.targetPosition());
    const QRectF moved = targetBox();
    EXPECT_EQ(moved.bottom(), 700) << "the target stays inside the composition";
    send(QEvent::MouseButtonRelease, centre + QPointF(0, 2000));
    EXPECT_EQ(QRectF(p.location(), p.size()), moved);

    // The bottom edge pulled down past the composition's.
    p.setLocation(QPointF(100, 300));
    const QPointF bottomHandle = (p.location() + QPointF(p.size().width() / 2, p.size().height())) * m();
    hold(bottomHandle, QPointF(0, 2000));
    ASSERT_TRUE(p.targetPosition() && p.targetSize());
    const QRectF resized = targetBox();
    EXPECT_EQ(resized, QRectF(100, 300, 250, 400));
    send(QEvent::MouseButtonRelease, bottomHandle + QPointF(0, 2000));
    EXPECT_EQ(QRectF(p.location(), p.size()), resized);
}

TEST_F(CompositionCanvasTest, ShiftOnACornerKeepsTheAspectRatio) {
    scene->selectLayoutWidgets({a->id()});
    a->placement().setSize(QSizeF(200, 100));
    a->placement().setLocation(QPointF(100, 100));
    const QPointF corner = QPointF(300, 200) * m();
    drag(corner - QPointF(1, 1), QPointF(100, 0) * m(), Qt::ShiftModifier, 4);
    EXPECT_EQ(a->placement().size(), QSizeF(300, 150));
    EXPECT_EQ(a->placement().location(), QPointF(100, 100));
}

// The canvas moves widgets by the pointer only: its keys are the arrange
// commands', and an arrow key leaves the selection where it is.
TEST_F(CompositionCanvasTest, ArrowKeysDoNotMoveTheSelection) {
    container->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));
    scene->selectLayoutWidgets({a->id(), b->id()});
    layer()->setFocus();
    for (const auto modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // Right and down only, so that no key undoes another.
        for (const auto key : {Qt::Key_Right, Qt::Key_Down}) {
            QTest::keyClick(layer(), key, modifiers);
            QTest::keyClick(container->canvas(), key, modifiers);
        }
    }
    EXPECT_EQ(a->placement().location(), QPointF(480, 240));
    EXPECT_EQ(b->placement().location(), QPointF(960, 600));
}

TEST_F(CompositionCanvasTest, TheMenusAlignToTheLastSelectedAndOrderTheDrawing) {
    QMenuBar bar;
    LayoutModeAction layoutMode(*scene, &document, nullptr);
    const auto menus = installCompositionMenus(bar, *arrange, layoutMode, nullptr);
    const auto item = [&](const char* name) -> QAction* {
        for (auto* action : menus.arrange->actions()) {
            if (action->objectName() == name) return action;
        }
        ADD_FAILURE() << name << " is not in the Arrange menu";
        return nullptr;
    };
    const auto* alignLeft = arrange->menuAction(CompositionAlignment::leading);
    auto* alignMenu = menus.arrange->findChild<QMenu*>("alignMenu");
    auto* distributeMenu = menus.arrange->findChild<QMenu*>("distributeMenu");
    ASSERT_NE(alignMenu, nullptr);
    ASSERT_NE(distributeMenu, nullptr);

    // The one flag: the items and both submenus; the canvas buttons stay on.
    scene->selectLayoutWidgets({});
    EXPECT_FALSE(alignLeft->isEnabled()) << "nothing selected";
    EXPECT_FALSE(alignMenu->menuAction()->isEnabled());
    EXPECT_FALSE(distributeMenu->menuAction()->isEnabled());
    auto* alignPanel = container->controls()->findChild<QWidget*>("alignControl");
    ASSERT_NE(alignPanel, nullptr);
    for (auto* button : alignPanel->findChildren<QToolButton*>()) {
        EXPECT_TRUE(button->isEnabled()) << "the canvas decides nothing about its buttons";
        EXPECT_EQ(button->size(), QSize(int(CompositionViewContainer::controlSize), int(CompositionViewContainer::controlSize)));
    }
    click(*b);
    click(*a, Qt::ControlModifier);
    EXPECT_TRUE(alignLeft->isEnabled());
    EXPECT_TRUE(alignMenu->menuAction()->isEnabled());
    EXPECT_TRUE(distributeMenu->menuAction()->isEnabled());
    ASSERT_EQ(alignMenu->actions().size(), 6);
    alignMenu->actions().at(0)->trigger();
    EXPECT_EQ(b->placement().location().x(), 480) << "lined up with the widget selected last";
    EXPECT_EQ(a->placement().location().x(), 480);

    const auto top = composition->widgetsZOrder().back();
    scene->selectLayoutWidgets({top});
    ASSERT_TRUE(item("orderBackwardAction") && item("orderForwardAction"));
    item("orderBackwardAction")->trigger();
    EXPECT_NE(composition->widgetsZOrder().back(), top);
    item("orderForwardAction")->trigger();
    EXPECT_EQ(composition->widgetsZOrder().back(), top);

    // Three spread out horizontally.
    auto c = add(QPointF(1500, 600), QSizeF(100, 100));
    a->placement().setLocation(QPointF(0, 0));
    b->placement().setLocation(QPointF(1000, 0));
    scene->selectLayoutWidgets({a->id(), b->id(), c->id()});
    arrange->action(CompositionDistribution::horizontally)->trigger();
    const double gapAB = b->placement().location().x() - (a->placement().location().x() + 360);
    const double gapBC = c->placement().location().x() - (b->placement().location().x() + 360);
    EXPECT_DOUBLE_EQ(gapAB, gapBC);

    // Hidden layout: every arrange item is off; Command-L flips the layout.
    scene->setIsLayoutVisible(false);
    EXPECT_FALSE(alignLeft->isEnabled());
    EXPECT_FALSE(alignMenu->menuAction()->isEnabled());
    EXPECT_FALSE(layoutMode.isChecked());
    EXPECT_EQ(layoutMode.shortcut(), AppShortcuts::keySequence(AppShortcut::editLayout));
    layoutMode.trigger();
    EXPECT_TRUE(scene->isLayoutVisible());
}

// The floating controls stand the style's padding from the canvas edges and
// the style's spacing apart, in one row or, where it does not fit, with the
// arrange panels stacked at the left.
TEST_F(CompositionCanvasTest, TheFloatingControlsHaveTheStylesPaddingAndSpacing) {
    auto* overlay = container->controls();
    const QStyle* style = overlay->style();
    const int left = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, overlay);
    const int right = style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, overlay);
    const int bottom = style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, overlay);
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, overlay);
    const int columnSpacing = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, overlay);
    const auto panel = [&](const char* name) {
        auto* w = overlay->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->geometry() : QRect();
    };
    ASSERT_FALSE(overlay->stacked());
    const QRect align = panel("alignControl"), distribute = panel("distributeControl"), order = panel("zOrderControl");
    const QRect zoom = overlay->zoomControl()->geometry();
    EXPECT_EQ(align.left(), left);
    EXPECT_EQ(distribute.left() - align.right() - 1, spacing);
    EXPECT_EQ(order.left() - distribute.right() - 1, spacing);
    EXPECT_EQ(overlay->width() - zoom.right() - 1, right);
    EXPECT_EQ(overlay->height() - std::max(align.bottom(), zoom.bottom()) - 1, bottom);

    container->resize(420, 540);
    ASSERT_TRUE(overlay->stacked());
    const QRect stackedAlign = panel("alignControl"), stackedDistribute = panel("distributeControl");
    EXPECT_EQ(stackedAlign.left(), left);
    EXPECT_EQ(stackedAlign.top() - stackedDistribute.bottom() - 1, columnSpacing) << "align below distribute";
    EXPECT_EQ(overlay->height() - stackedAlign.bottom() - 1, bottom);
    EXPECT_EQ(overlay->height() - overlay->zoomControl()->geometry().bottom() - 1, bottom);
}

TEST_F(CompositionCanvasTest, TheZoomStripStepsAndTheEmptyCanvasDoubleClickZooms) {
    auto* zoom = container->controls()->zoomControl();
    EXPECT_FALSE(zoom->fitButton()->isEnabled());
    EXPECT_EQ(zoom->zoomLabel()->text().left(3), "100");
    zoom->zoomInButton()->click();
    EXPECT_DOUBLE_EQ(container->state().zoom(), 2);
    Motion::finishAll();
    EXPECT_DOUBLE_EQ(m(), 1);
    EXPECT_TRUE(zoom->fitButton()->isEnabled());
    zoom->fitButton()->click();
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1);
    // A double click where no widget is: zoom 4 about it, then back.
    QTest::mouseDClick(container->canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_DOUBLE_EQ(container->state().zoom(), 4);
    QTest::mouseDClick(container->canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1);
    // Control-wheel about the pointer: a negative delta zooms in, a positive one out.
    const auto controlWheel = [&](int deltaY) {
        QWheelEvent wheel(QPointF(480, 270), container->canvas()->mapToGlobal(QPointF(480, 270)), QPoint(),
                          QPoint(0, deltaY), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(container->canvas(), &wheel);
    };
    controlWheel(-120);
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1.05);
    EXPECT_TRUE(test::spinUntil([&] { return container->state().lastTransform().a == 1.05; }, 5000ms))
        << "settled once the wheel is quiet";
    controlWheel(-120);
    controlWheel(120);
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1.05 * 1.05 * 0.95);
    controlWheel(120);
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1.05 * 1.05 * 0.95) << "never below 1 outside the edit mode";
    container->state().zoomToFit();

    // A pinch out past 4 ends at the transform recorded when it first reached 4.
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(480, 270),
                                  QPointF(480, 270), container->canvas()->mapToGlobal(QPointF(480, 270)), value,
                                  QPointF(), 0);
        QApplication::sendEvent(container->canvas(), &event);
    };
    gesture(Qt::BeginNativeGesture, 0);
    for (int i = 0; i < 12; ++i) gesture(Qt::ZoomNativeGesture, 0.25);
    EXPECT_GT(container->state().zoom(), 4) << "beyond the limit while pinching";
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_DOUBLE_EQ(container->state().zoom(), 4);
    EXPECT_EQ(container->state().transform(), container->state().lastTransform());

    // A click on the empty canvas empties the widgets page's selection.
    container->state().zoomToFit();
    scene->setSettingsWidgetsItems({SettingsWidgetsItem::widget(a->id())});
    QTest::mouseClick(container->canvas(), Qt::LeftButton, {}, QPoint(950, 10));
    EXPECT_TRUE(test::spinUntil([&] { return scene->settingsWidgetsItems().empty(); }, 2000ms));
}

TEST_F(CompositionCanvasTest, ADragOnTheEmptyCanvasIsNoClickWhetherOrNotItPans) {
    const auto press = [&](QEvent::Type type, QPointF at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, container->canvas()->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(container->canvas(), &event);
    };
    struct Case {
        const char* name;
        double zoom;
        QPointF by;
        bool clears;
        bool pans;
        bool wheelZoomFirst = false; // a Control-wheel zoom in, not settled yet
    };
    const std::vector<Case> cases{
        {"unzoomed: the drag does not pan", 1, {60, 0}, false, false},
        {"zoomed: the drag pans", 2, {60, 0}, false, true},
        {"a press that stays under the drag distance is a click", 1, {6, 0}, true, false},
        {"right after a wheel zoom: the drag pans", 1, {60, 0}, false, true, true},
    };
    const QPointF empty(950, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container->state().setZoom(c.zoom);
        Motion::finishAll();
        if (c.wheelZoomFirst) {
            QWheelEvent wheel(QPointF(480, 270), container->canvas()->mapToGlobal(QPointF(480, 270)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(container->canvas(), &wheel);
            ASSERT_TRUE(container->state().lastTransform().isIdentity()) << "the zoom is shown, not settled";
        }
        // What the drag may change is the transform shown.
        const CanvasTransform before = container->state().transform();
        scene->setSettingsWidgetsItems({SettingsWidgetsItem::widget(a->id())});
        press(QEvent::MouseButtonPress, empty);
        for (int i = 1; i <= 6; ++i) press(QEvent::MouseMove, empty - c.by * (i / 6.0));
        press(QEvent::MouseButtonRelease, empty - c.by);
        // A click counts once no second click can follow it.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        EXPECT_EQ(scene->settingsWidgetsItems().empty(), c.clears);
        EXPECT_EQ(container->state().transform() != before, c.pans);
    }
}


// Another button pressed and released while the primary one is held ends
// neither the primary's click nor its pan, as a window delivers the events.
TEST_F(CompositionCanvasTest, AnotherButtonLeavesThePrimarysPressOnTheEmptyCanvas) {
    const QPointF onCanvas(950, 10);
    const QPoint empty = container->canvas()->mapTo(container.get(), onCanvas.toPoint());
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    scene->setSettingsWidgetsItems({SettingsWidgetsItem::widget(a->id())});
    QTest::mousePress(window(), Qt::LeftButton, {}, empty);
    QTest::mousePress(window(), Qt::RightButton, {}, empty);
    QTest::mouseRelease(window(), Qt::RightButton, {}, empty);
    QTest::qWait(interval + 50);
    EXPECT_FALSE(scene->settingsWidgetsItems().empty()) << "the primary button is still down";
    QTest::mouseRelease(window(), Qt::LeftButton, {}, empty);
    QTest::qWait(interval + 50);
    EXPECT_TRUE(scene->settingsWidgetsItems().empty()) << "the primary's click";

    container->state().setZoom(2);
    Motion::finishAll();
    for (const auto& widget : composition->widgets())
        ASSERT_FALSE(layer()->shownBoxFrame(*widget).contains(layer()->mapFrom(container.get(), empty)));
    const CanvasTransform start = container->state().lastTransform();
    QTest::qWait(interval + 50);
    QTest::mousePress(window(), Qt::LeftButton, {}, empty);
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(window(), empty - QPoint(10 * i, 0));
    QTest::mousePress(window(), Qt::RightButton, {}, empty - QPoint(60, 0));
    QTest::mouseRelease(window(), Qt::RightButton, {}, empty - QPoint(60, 0));
    for (int i = 7; i <= 12; ++i) QTest::mouseMove(window(), empty - QPoint(10 * i, 0));
    EXPECT_DOUBLE_EQ(container->state().transform().tx, start.tx - 120) << "the picture follows the pointer";
    EXPECT_DOUBLE_EQ(container->state().lastTransform().tx, start.tx) << "not settled yet";
    QTest::mouseRelease(window(), Qt::LeftButton, {}, empty - QPoint(120, 0));
    EXPECT_DOUBLE_EQ(container->state().lastTransform().tx, start.tx - 120);
}

// The warning badge of a widget without a connection is the filled triangle
// in yellow with its exclamation mark cut out, as the system symbol is.
TEST_F(CompositionCanvasTest, TheWarningBadgeIsAYellowTriangleWithItsMarkCutOut) {
    ASSERT_TRUE(a->connection());
    const QRect box = layer()->boxFrame(*a).toAlignedRect();
    const QImage drawn = layer()->grab(box).toImage().convertToFormat(QImage::Format_ARGB32);
    QRect badge;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() > 150 && c.blue() < 80) badge |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(badge.isEmpty()) << "a yellow badge";
    int opaqueDark = 0, translucent = 0;
    for (int y = badge.top(); y <= badge.bottom(); ++y)
        for (int x = badge.left(); x <= badge.right(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.alpha() > 200 && qGray(c.rgb()) < 80) ++opaqueDark;
            if (c.alpha() < 160) ++translucent;
        }
    EXPECT_EQ(opaqueDark, 0) << "no black mark over the triangle";
    EXPECT_GT(translucent, 4) << "the mark shows the box behind it";
}

// ---- Motion on the canvas ----

// Motions are looked at frame by frame: held still and set to a moment.
Motion* heldMotion(QObject* owner, const QString& name) {
    auto* motion = owner->findChild<Motion*>(name);
    if (!motion) {
        ADD_FAILURE() << name.toStdString() << " does not exist";
        return nullptr;
    }
    if (!motion->isMoving()) {
        ADD_FAILURE() << name.toStdString() << " is not moving";
        return nullptr;
    }
    motion->pause();
    return motion;
}

QString motionName(const char* kind, const Widget& widget) {
    return QStringLiteral("%1:%2").arg(QLatin1String(kind), widget.id().toString(QUuid::WithoutBraces));
}

TEST_F(CompositionCanvasTest, ThePictureTravelsToEachNewTransformWhileTheStateHasItAtOnce) {
    struct Case {
        const char* name;
        double from;                     // zoom before, at rest
        std::function<void()> change;
        double to;                       // the state's zoom at once, and the picture's at the end
        int middleMs;
        std::optional<double> middle;    // the zoom drawn then: exact for a glide
    };
    auto* zoom = container->controls()->zoomControl();
    const std::vector<Case> cases{
        {"the zoom-in button springs", 1, [&] { zoom->zoomInButton()->click(); }, 2, 60, std::nullopt},
        {"the fit button glides", 2, [&] { zoom->fitButton()->click(); }, 1, 75, 1.5},
        {"a double click on the empty canvas glides", 1,
         [&] { QTest::mouseDClick(container->canvas(), Qt::LeftButton, {}, QPoint(20, 20)); }, 4, 75, 2.5},
        {"hiding the layout glides home", 2, [&] { scene->setIsLayoutVisible(false); }, 1, 75, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setIsLayoutVisible(true);
        container->state().setZoom(c.from);
        Motion::finishAll();
        ASSERT_DOUBLE_EQ(camera->width(), 960 * c.from);
        c.change();
        EXPECT_DOUBLE_EQ(container->state().zoom(), c.to) << "the state changes at once";
        auto* motion = heldMotion(container->canvas(), "canvasTransformMotion");
        ASSERT_NE(motion, nullptr);
        motion->setCurrentTime(0);
        EXPECT_DOUBLE_EQ(container->canvas()->shownTransform().scale(), c.from);
        EXPECT_EQ(camera->width(), int(960 * c.from));
        motion->setCurrentTime(c.middleMs);
        const double middle = container->canvas()->shownTransform().scale();
        if (c.middle) {
            EXPECT_NEAR(middle, *c.middle, 1e-9);
        }
        EXPECT_GT(std::abs(middle - c.from), 0.2);
        EXPECT_GT(std::abs(c.to - middle), 0.05);
        EXPECT_NEAR(camera->width(), 960 * middle, 2) << "the picture is drawn as shown";
        motion->setCurrentTime(motion->duration());
        EXPECT_EQ(container->canvas()->shownTransform(), container->state().transform());
        EXPECT_EQ(camera->width(), int(960 * c.to));
        EXPECT_FALSE(motion->isMoving());
    }
}

TEST_F(CompositionCanvasTest, TheLayoutSwitchFadesTheLayerOutAndBackIn) {
    LayoutModeAction layoutMode(*scene, &document, nullptr);
    ASSERT_TRUE(layoutMode.isChecked());
    layoutMode.trigger();
    EXPECT_FALSE(scene->isLayoutVisible());
    auto* fade = heldMotion(container->canvas(), "canvasLayoutMotion");
    auto* controls = heldMotion(container.get(), "canvasControlsMotion");
    ASSERT_TRUE(fade && controls);
    for (auto* motion : {fade, controls}) motion->setCurrentTime(40);
    EXPECT_TRUE(layer()->isVisible()) << "still fading";
    EXPECT_TRUE(layer()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "but no longer taking presses";
    EXPECT_TRUE(container->controls()->isVisible());
    EXPECT_TRUE(container->controls()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const double part = fade->value().front();
    EXPECT_GT(part, 0.05);
    EXPECT_LT(part, 0.95);
    for (auto* motion : {fade, controls}) motion->setCurrentTime(motion->duration());
    EXPECT_FALSE(layer()->isVisible());
    EXPECT_FALSE(container->controls()->isVisible());

    layoutMode.trigger();
    fade = heldMotion(container->canvas(), "canvasLayoutMotion");
    ASSERT_NE(fade, nullptr);
    fade->setCurrentTime(0);
    EXPECT_FALSE(layer()->isVisible()) << "nothing drawn yet";
    EXPECT_FALSE(layer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    fade->setCurrentTime(fade->duration());
    EXPECT_TRUE(layer()->isVisible());
    // Hidden without the switch (a recording starts), the layer goes at once.
    scene->setIsLayoutVisible(false);
    EXPECT_FALSE(layer()->isVisible());
}

TEST_F(CompositionCanvasTest, TheTargetGlidesAlongTheGridAndTheDropEasesOntoIt) {
    const QPointF from = centreOf(*a);
    const auto move = [&](double pixels) { send(QEvent::MouseMove, from + QPointF(pixels * m(), 0)); };
    send(QEvent::MouseButtonPress, from);
    // Two thirds of a step right, resting so that the targets show.
    for (int i = 0; i < 40; ++i) move(snap() * 2 / 3);
    Motion::finishAll();
    ASSERT_EQ(a->placement().targetPosition(), QPointF(480 + snap() + 180, 330));
    ASSERT_DOUBLE_EQ(layer()->shownTargetsOpacity(), 1);
    // One step further: the target glides there in 0.3 s.
    move(snap() * 5 / 3);
    EXPECT_EQ(a->placement().targetPosition(), QPointF(480 + 2 * snap() + 180, 330));
    auto* target = heldMotion(layer(), motionName("targetMotion", *a));
    ASSERT_NE(target, nullptr);
    for (auto [ms, x] : std::vector<std::pair<int, double>>{{0, 480 + snap() + 180}, {150, 480 + 1.5 * snap() + 180}, {300, 480 + 2 * snap() + 180}}) {
        target->setCurrentTime(ms);
        EXPECT_DOUBLE_EQ(target->value()[0], x) << ms;
    }
    EXPECT_EQ(layer()->shownBoxFrame(*a), layer()->boxFrame(*a)) << "the box itself follows the pointer";
    // That step was quick: the pointer rests again until the targets show.
    for (int i = 0; i < 40; ++i) move(snap() * 5 / 3);
    Motion::finishAll();
    ASSERT_DOUBLE_EQ(layer()->shownTargetsOpacity(), 1);

    // The drop: stored at once, drawn easing from the pointer onto the target.
    const double left = layer()->shownBoxFrame(*a).left();
    send(QEvent::MouseButtonRelease, from + QPointF(snap() * 5 / 3 * m(), 0));
    EXPECT_EQ(a->placement().location(), QPointF(480 + 2 * snap(), 240));
    const double landing = (480 + 2 * snap()) * m();
    auto* box = heldMotion(layer(), motionName("boxMotion", *a));
    auto* targets = heldMotion(layer(), "targetsMotion");
    ASSERT_TRUE(box && targets);
    for (auto* motion : {box, targets}) motion->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(layer()->shownBoxFrame(*a).left(), left);
    EXPECT_DOUBLE_EQ(layer()->shownTargetsOpacity(), 1);
    for (auto* motion : {box, targets}) motion->setCurrentTime(75);
    const double quarter = (layer()->shownBoxFrame(*a).left() - left) / (landing - left);
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, 0.25) << "eased in";
    for (auto* motion : {box, targets}) motion->setCurrentTime(150);
    EXPECT_NEAR(layer()->shownBoxFrame(*a).left(), (left + landing) / 2, 1e-9);
    EXPECT_NEAR(layer()->shownTargetsOpacity(), 0.5, 1e-9) << "the target fades with it";
    for (auto* motion : {box, targets}) motion->setCurrentTime(300);
    EXPECT_EQ(layer()->shownBoxFrame(*a), layer()->boxFrame(*a));
    EXPECT_DOUBLE_EQ(layer()->shownTargetsOpacity(), 0);
}

TEST_F(CompositionCanvasTest, AWidgetFollowingAResizeGlidesAndAClickSpringsTheSelection) {
    scene->selectLayoutWidgets({a->id(), b->id()});
    Motion::finishAll();
    const QPointF trailing = (a->placement().location() + QPointF(360, 90)) * m();
    send(QEvent::MouseButtonPress, trailing);
    // Half a step on: a's target lands a whole step further, and b follows by as much.
    send(QEvent::MouseMove, trailing + QPointF(snap() / 2 * m(), 0));
    ASSERT_TRUE(b->placement().resizeSize());
    EXPECT_EQ(b->placement().resizeSize()->width(), 360 + snap()) << "the follower's geometry changes at once";
    auto* follower = heldMotion(layer(), motionName("boxMotion", *b));
    ASSERT_NE(follower, nullptr);
    for (auto [ms, width] : std::vector<std::pair<int, double>>{{0, 360}, {150, 360 + snap() / 2}, {300, 360 + snap()}}) {
        follower->setCurrentTime(ms);
        EXPECT_NEAR(layer()->shownBoxFrame(*b).width(), width * m(), 1e-9) << ms;
    }
    EXPECT_NEAR(layer()->shownBoxFrame(*a).width(), (360 + snap() / 2) * m(), 1e-9) << "the dragged edge follows the pointer";
    send(QEvent::MouseButtonRelease, trailing + QPointF(snap() / 2 * m(), 0));
    EXPECT_EQ(a->placement().size(), QSizeF(360 + snap(), 180));
    EXPECT_EQ(b->placement().size(), QSizeF(360 + snap(), 180));
    Motion::finishAll();

    // A click: selected at once, drawn selected along a spring.
    scene->selectLayoutWidgets({});
    Motion::finishAll();
    click(*a);
    EXPECT_EQ(selection(), (std::set<QUuid>{a->id()}));
    auto* look = heldMotion(layer(), motionName("selectionMotion", *a));
    ASSERT_NE(look, nullptr);
    look->setCurrentTime(0);
    EXPECT_EQ(look->value().front(), 0);
    look->setCurrentTime(30);
    EXPECT_GT(look->value().front(), 0.1);
    EXPECT_LT(look->value().front(), 0.9);
    look->setCurrentTime(look->duration());
    EXPECT_EQ(look->value().front(), 1);
}

TEST_F(CompositionCanvasTest, APinchZoomsAboutTheFingersOnALetterboxedPicture) {
    // Taller than the picture: black bands of 80 points above and below it.
    container->resize(960, 700);
    ASSERT_EQ(container->canvas()->baseFrame(), QRectF(0, 80, 960, 540));
    const QPointF fingers(240, 80 + 135);
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, fingers, fingers,
                                  container->canvas()->mapToGlobal(fingers), value, QPointF(), 0);
        QApplication::sendEvent(container->canvas(), &event);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 1);
    // The picture's point under the fingers stays under them.
    EXPECT_EQ(container->state().transform(), CanvasTransform::zoom(2, QPointF(240, 135)));
    EXPECT_EQ(camera->geometry().topLeft(), QPoint(-240, 80 - 135)) << "drawn at once, no motion";
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_DOUBLE_EQ(container->state().lastTransform().scale(), 2);
}

// Only the primary button's double click zooms; a right one, on the empty
// canvas or on a widget, leaves the zoom where it was.
TEST_F(CompositionCanvasTest, ARightDoubleClickLeavesTheZoom) {
    const QPointF onCanvas(950, 10);
    for (const auto& widget : composition->widgets()) ASSERT_FALSE(layer()->boxFrame(*widget).contains(onCanvas));
    const QPoint empty = container->canvas()->mapTo(container.get(), onCanvas.toPoint());
    QTest::mouseDClick(window(), Qt::RightButton, {}, empty);
    Motion::finishAll();
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1);
    QTest::mouseDClick(window(), Qt::RightButton, {}, inWindow(centreOf(*a)));
    Motion::finishAll();
    EXPECT_DOUBLE_EQ(container->state().zoom(), 1);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, empty);
    EXPECT_DOUBLE_EQ(container->state().zoom(), 4);
}

TEST_F(CompositionCanvasTest, ADoubleClickOnTheEmptyCanvasLeavesTheWidgetsPageSelection) {
    scene->setSettingsWidgetsItems({SettingsWidgetsItem::widget(a->id())});
    // As a window delivers it: press, release, double click, release.
    const QPointF empty(950, 10);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                      QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, empty, container->canvas()->mapToGlobal(empty), Qt::LeftButton, held, {});
        QApplication::sendEvent(container->canvas(), &event);
    }
    EXPECT_DOUBLE_EQ(container->state().zoom(), 4);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    EXPECT_FALSE(scene->settingsWidgetsItems().empty()) << "the first click of a double click is no tap";
}

TEST_F(CompositionCanvasTest, ASettledTransformStartsTheWheelPanAfresh) {
    const auto scroll = [&](QPoint delta) {
        QWheelEvent wheel(QPointF(480, 270), container->canvas()->mapToGlobal(QPointF(480, 270)), delta, delta * 8,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(container->canvas(), &wheel);
    };
    container->state().setZoom(2);
    scroll(QPoint(-30, -20));
    EXPECT_EQ(container->state().transform(), container->state().lastTransform().translatedBy(-30, -20));
    EXPECT_FALSE(container->state().scrollTransform().isIdentity());
    // Before the wheel's own settle: a zoom button commits a new transform.
    container->controls()->zoomControl()->zoomInButton()->click();
    EXPECT_TRUE(container->state().scrollTransform().isIdentity());
    const CanvasTransform zoomed = container->state().lastTransform();
    EXPECT_DOUBLE_EQ(zoomed.scale(), 3);
    scroll(QPoint(-10, 0));
    EXPECT_EQ(container->state().transform(), zoomed.translatedBy(-10, 0)) << "from the new transform, no jump back";
}

} // namespace
} // namespace kestrin
