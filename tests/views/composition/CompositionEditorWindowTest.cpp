// The composition editor in the real main window over the coordinator's
// document: the toolbar switch enters layout mode, the starter Eos cue
// widget is dragged with the mouse and snapped to the composition's edge,
// and the menu bar's Arrange and Actions menus align, reorder and switch the
// layout with the shortcut table's keys.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/AppShortcut.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionView.h"
#include "views/composition/WidgetsLayout.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"

#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"

#include "models/device/DeviceSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Runs the real main window over a live coordinator and talks to it as a user would, with mouse
// events on the widgets layer and key presses on the window, then reads results back from the
// scene model and the composition. SetUp builds coordinator, scene and commands before the window
// that takes them by reference. The helpers below look up the layer and menus afresh on each call,
// so nothing is cached between steps.
class CompositionEditorWindowTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->loadDeviceSettings();
        // Past onboarding: the window opens on its working face.
        coordinator->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands = std::make_unique<SettingsDocumentCommands>(*coordinator, filePicker);
        window = std::make_unique<MainWindow>(*coordinator, *scene, *commands);
        window->resize(1400, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // Window shortcuts fire only in the active window, so the key presses in the test depend
        // on this wait. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Takes things down in reverse order of construction, because the window refers to the
    // commands, scene and coordinator, and the commands refer to the coordinator. The coordinator
    // is stopped and given 20 ms before it is destroyed.
    void TearDown() override {
        window.reset();
        commands.reset();
        scene.reset();
        coordinator->stop(true);
        test::spinFor(20ms);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }

    WidgetsLayout* layer() const { return window->mainView()->canvas()->canvas()->widgetsLayout(); }
    // Returns the first widget of the kind in the composition's own order, or null if there is
    // none.
    std::shared_ptr<Widget> ofKind(Composition& composition, WidgetKind kind) const {
        for (const auto& widget : composition.widgets()) {
            if (widget->kind() == kind) return widget;
        }
        return nullptr;
    }
    // Delivers the event straight to the layer and returns once it is handled. As in Qt's own
    // mouse events, a move names no button but reports the left one as held, and a release names
    // the left button with none held any more.
    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, layer()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(layer(), &event);
    }
    // The offset is in layer pixels, while a placement is in composition units, so the grab point
    // is multiplied by the layer's modifier. Ten even moves lead up to the release: for an offset
    // of 50 they land at 5, 10 and so on to 50, so the last move already reaches the release
    // point.
    void drag(Widget& widget, QPointF by, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF from = widget.placement().position() * layer()->modifier();
        send(QEvent::MouseButtonPress, from, modifiers);
        for (int i = 1; i <= 10; ++i) send(QEvent::MouseMove, from + by * (i / 10.0), modifiers);
        send(QEvent::MouseButtonRelease, from + by, modifiers);
    }
    // Finds the menu and then the action by object name, not by visible text. Null means that
    // either is absent.
    QAction* menuItem(const char* menu, const char* name) const {
        auto* found = window->menuBar()->findChild<QMenu*>(menu);
        if (!found) return nullptr;
        for (auto* action : found->actions()) {
            if (action->objectName() == name) return action;
        }
        return nullptr;
    }

    // Declared first because the commands are built with a reference to it, so it must outlive
    // them.
    ScriptedFilePicker filePicker;
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsDocumentCommands> commands;
    std::unique_ptr<MainWindow> window;
};

TEST_F(CompositionEditorWindowTest, LayoutModeDragSnapAlignAndOrderInTheMainWindow) {
    auto& document = *coordinator->portableSettings();
    auto* toggle = window->findChild<QToolButton*>("layoutModeButton");
    ASSERT_NE(toggle, nullptr);
    document.activateComposition(PortableSettings::placeholderCompositionId(), std::nullopt);
    EXPECT_FALSE(toggle->isEnabled()) << "no composition to lay out";
    auto composition = document.composition(document.addComposition(Resolution(1920, 1080)));
    document.activateComposition(composition->id(), std::nullopt);
    ASSERT_TRUE(toggle->isEnabled());
    auto cue = ofKind(*composition, WidgetKind::eosCue);
    auto clock = ofKind(*composition, WidgetKind::dateTime);
    ASSERT_TRUE(cue && clock) << "the starter widgets";

    // The toolbar switch shows the layout over the picture.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(scene->isLayoutVisible());
    // The modifier has to be positive before any drag: at zero, each grab point would collapse to
    // the layer's origin.
    ASSERT_TRUE(test::spinUntil([&] { return layer()->isVisible() && layer()->modifier() > 0; }, 2000ms));
    const double m = layer()->modifier();

    // 100 pixels right, placed exactly with Shift, then against the left edge.
    const QPointF start = cue->placement().location();
    // Multiplying by the modifier makes this 100 composition units at whatever scale the window
    // gives. The result is expected on whole units, so a start at x 40.5 would end at 140, and y
    // is rounded down too although the drag is horizontal.
    drag(*cue, QPointF(100 * m, 0), Qt::ShiftModifier);
    EXPECT_EQ(cue->placement().location(), QPointF(std::floor(start.x() + 100), std::floor(start.y())));
    EXPECT_EQ(scene->selectedLayoutWidgetIds(), (std::set<QUuid>{cue->id()}));
    // Far more than the 1400 pixel window width, so the pointer ends well past the left edge, yet
    // the widget must stop at exactly 0.
    drag(*cue, QPointF(-4000, 0));
    EXPECT_EQ(cue->placement().location().x(), 0);

    // Align the cue's top with the clock (selected last) from the Arrange menu.
    scene->selectLayoutWidgets({cue->id()});
    scene->addLayoutWidgetToSelection(clock->id());
    auto* alignMenu = window->menuBar()->findChild<QMenu*>("alignMenu");
    ASSERT_NE(alignMenu, nullptr);
    QAction* alignTop = nullptr;
    for (auto* action : alignMenu->actions()) {
        if (action->objectName() == "alignTopAction") alignTop = action;
    }
    ASSERT_NE(alignTop, nullptr);
    EXPECT_EQ(alignTop->shortcut(), AppShortcuts::keySequence(AppShortcut::alignTop));
    // Triggering runs the action without a key press; its shortcut is only compared with the table
    // above.
    alignTop->trigger();
    EXPECT_EQ(cue->placement().location().y(), clock->placement().location().y());

    // Send the clock backwards with its key.
    scene->selectLayoutWidgets({clock->id()});
    const auto order = composition->widgetsZOrder();
    // Reads the order again on each call, so the same lambda gives the index before and after the
    // key press.
    const auto at = [&](const QUuid& id) {
        const auto& o = composition->widgetsZOrder();
        return std::find(o.begin(), o.end(), id) - o.begin();
    };
    const auto before = at(clock->id());
    // At index 0 there would be nothing further back to move to. From index 1, the key must bring
    // the clock to 0.
    ASSERT_GT(before, 0);
    // Qt maps this modifier to the Command key on macOS and to Control elsewhere.
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(at(clock->id()), before - 1);

    // The Actions menu carries the layout switch with Command-L.
    auto* layoutItem = menuItem("actionsMenu", "layoutModeAction");
    ASSERT_NE(layoutItem, nullptr);
    EXPECT_EQ(layoutItem->shortcut(), AppShortcuts::keySequence(AppShortcut::editLayout));
    // The layout is still on from the toolbar click, so the key switches it off, and the toolbar
    // button has to follow.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(scene->isLayoutVisible());
    EXPECT_FALSE(toggle->isChecked());
    // Checked before the event loop is spun again, while the layer may still be fading; the wait
    // for it to hide comes after.
    EXPECT_TRUE(layer()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a layer on its way out takes no press";
    EXPECT_TRUE(test::spinUntil([&] { return !layer()->isVisible(); }, 2000ms)) << "and is gone once it has faded";
    EXPECT_FALSE(menuItem("arrangeMenu", "orderBackwardAction")->isEnabled()) << "arranging needs the layout";
}

} // namespace
} // namespace kestrin
