// The main window's widgets page edits what the canvas selects: the same
// detail editor as the settings window, rebuilt for a new selection, its
// placement fields moving the widgets and its conversions keeping the
// canvas selection on the new widget.
#include "views/main/MainInspector.h"
#include "views/main/MainInspectorWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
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

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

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

} // namespace
} // namespace kestrin
