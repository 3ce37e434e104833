// The main window's widgets page edits what the canvas selects: the same
// detail editor as the settings window, rebuilt for a new selection, its
// placement fields moving the widgets and its conversions keeping the
// canvas selection on the new widget.
#include "views/main/MainInspector.h"
#include "views/main/MainInspectorWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetGeneralSection.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/EventStore.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "views/forms/FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

template <class T>
T* ancestor(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* found = qobject_cast<T*>(w)) return found;
    return nullptr;
}

class MainInspectorWidgetsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        recording = std::make_unique<RecordingViewModel>(RecordingModelConfig{});
        inspector = std::make_unique<MainViewInspector>(
            MainViewInspector::Models{*scene, *recording, settings, device, events});
        inspector->resize(360, 700);
        inspector->show();
        composition = settings.composition(settings.addComposition(Resolution(1920, 1080)));
        settings.setActiveCompositionId(composition->id());
        scene->setIsLayoutVisible(true);
        scene->setMainViewInspectorPage(MainInspectorPage::widgets);
    }

    PortableSettings settings;
    DeviceSettings device;
    EventStore events;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<RecordingViewModel> recording;
    std::unique_ptr<MainViewInspector> inspector;
    std::shared_ptr<Composition> composition;
};

TEST_F(MainInspectorWidgetsTest, CanvasSelectionIsEditedInTheDetailEditor) {
    auto* page = inspector->widgetsView();
    const auto& widgets = composition->widgets();
    ASSERT_GE(widgets.size(), 2u);
    const auto first = widgets[0];
    scene->setSelectedLayoutWidgetIds({first->id()});
    auto* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->widgets(), WidgetSelection{first});
    EXPECT_EQ(editor->navigationTitle(), title(first->kind()).resolved());

    auto* placement = editor->findChild<WidgetPlacementEditor*>();
    ASSERT_NE(placement, nullptr);
    const QPointF before = first->placement().location();
    auto* x = placement->field(WidgetPlacementEditor::Field::x);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "+10");
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(first->placement().location(), before + QPointF(10, 0));

    // Another selection builds a fresh editor over both, in list order.
    scene->setSelectedLayoutWidgetIds({widgets[1]->id(), first->id()});
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_NE(page->editor(), editor);
    EXPECT_EQ(page->editor()->widgets(), (WidgetSelection{widgets[0], widgets[1]}));
}

TEST_F(MainInspectorWidgetsTest, ConvertingKeepsTheCanvasSelectionOnTheNewWidget) {
    const auto first = composition->widgets()[0];
    scene->setSelectedLayoutWidgetIds({first->id()});
    auto* general = inspector->widgetsView()->editor()->findChild<WidgetGeneralSection*>();
    ASSERT_NE(general, nullptr);
    const WidgetKind other = first->kind() == WidgetKind::dateTime ? WidgetKind::eosCue : WidgetKind::dateTime;
    general->convertWidgets(other);
    const auto converted = composition->widgets()[0];
    EXPECT_EQ(converted->kind(), other);
    EXPECT_EQ(scene->selectedLayoutWidgetIds(), std::set<QUuid>{converted->id()});
    EXPECT_EQ(scene->selectedSettingsWidgetIds(), std::set<QUuid>{converted->id()});
    // The old editor goes once the event is over; the new one edits the new widget.
    EXPECT_TRUE(test::spinUntil([&] {
        auto* editor = inspector->widgetsView()->editor();
        return editor && editor->widgets() == WidgetSelection{converted};
    }, 2s));
}

TEST_F(MainInspectorWidgetsTest, TheWheelScrollsThePageOverADropDownUntilTheDropDownHasTheFocus) {
    inspector->resize(360, 320);
    inspector->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(inspector.get()));
    std::shared_ptr<Widget> widget;
    for (const auto& w : composition->widgets())
        if (w->alignable()) widget = w;
    ASSERT_NE(widget, nullptr);
    scene->setSelectedLayoutWidgetIds({widget->id()});
    auto* format = inspector->widgetsView()->editor()->findChild<WidgetFormatSection*>();
    ASSERT_NE(format, nullptr);
    QComboBox* wrapping = format->wrappingPicker();
    ASSERT_NE(wrapping, nullptr);
    auto* page = ancestor<QScrollArea>(wrapping);
    ASSERT_NE(page, nullptr);
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the editor is taller than the inspector";
    page->ensureWidgetVisible(wrapping);
    const auto stored = widget->alignable()->wrapping();
    const int shown = wrapping->currentIndex();
    const int scrolled = bar->value();

    // Over the drop-down, not clicked into: the page scrolls, the value stays.
    test::turnWheel(wrapping, scrolled < bar->maximum() ? -120 : 120);
    EXPECT_NE(bar->value(), scrolled);
    EXPECT_EQ(wrapping->currentIndex(), shown);
    EXPECT_EQ(widget->alignable()->wrapping(), stored);
    EXPECT_FALSE(wrapping->hasFocus()) << "the wheel gives no focus";

    // Clicked into, it takes the wheel.
    wrapping->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wrapping->hasFocus());
    const int at = bar->value();
    test::turnWheel(wrapping, shown > 0 ? 120 : -120);
    EXPECT_NE(wrapping->currentIndex(), shown);
    EXPECT_NE(widget->alignable()->wrapping(), stored);
    EXPECT_EQ(bar->value(), at);
}

} // namespace
} // namespace kestrin
