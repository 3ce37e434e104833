// The widgets page inside the running settings window, over the
// coordinator's own models: picking a widget in the list opens its editor,
// "+10" in the x field moves it and marks the show changed, Command-D
// duplicates the selection and Delete asks first.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Runs one long scenario on the coordinator, scene model and main window that the base fixture
// provides, and adds no state of its own. The steps build on each other: the widget picked in the
// list is the one edited, then the one copied, and the copy is what Delete asks about. Results are
// read from the composition, the scene model and the device settings' flag for unsaved changes.
class SettingsWidgetsWindowTest : public test::MainWindowTest {
protected:
};

TEST_F(SettingsWidgetsWindowTest, PickingAndEditingAWidgetInTheSettingsWindow) {
    PortableSettings& document = *coordinator_->portableSettings();
    const auto composition = document.composition(document.addComposition(Resolution(1920, 1080)));
    document.setActiveCompositionId(composition->id());
    // Set before the window opens, so the columns already hold the widgets page and its pane when
    // they are read below.
    scene_->setSettingsSidebarItem(SettingsRootItem::widgets);
    window_->openSettingsWindow();
    SettingsHome& settings = *window_->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    // The cast gives null if another kind of page is current, which the checks below catch.
    auto* page = qobject_cast<SettingsWidgets*>(settings.contentColumn()->currentWidget());
    auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings.detailColumn()->currentWidget());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(detail, nullptr);
    auto* list = page->list();
    ASSERT_EQ(list->count(), int(composition->widgets().size()));
    // Lets changes still pending from the setup arrive before the flag is cleared. Otherwise a
    // late one could set it again and be blamed on the editor.
    test::spinFor(WidgetCommon::interactionInterval + 100ms);
    coordinator_->deviceSettings()->setNeedsSave(false);

    const auto widget = composition->widgets().at(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(scene_->selectedSettingsWidgetIds(), std::set<QUuid>{widget->id()});
    ASSERT_TRUE(test::spinUntil([&] { return detail->editor() != nullptr; }, 2s));
    // Gives a delayed write time to show before the flag is read.
    test::spinFor(50ms);
    EXPECT_FALSE(coordinator_->deviceSettings()->needsSave()) << "opening the editor writes nothing";

    auto* placement = detail->editor()->findChild<WidgetPlacementEditor*>();
    ASSERT_NE(placement, nullptr);
    const QPointF before = widget->placement().location();
    auto* x = placement->field(WidgetPlacementEditor::Field::x);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "+10");
    QTest::keyClick(x, Qt::Key_Return);
    // The whole point is compared, so y must stay as it was.
    EXPECT_EQ(widget->placement().location(), before + QPointF(10, 0));
    EXPECT_TRUE(test::spinUntil([&] { return coordinator_->deviceSettings()->needsSave(); }, 2s));

    // Command-D copies the selection, and the copy becomes it.
    settings.activateWindow();
    // Shortcuts work in the active window, so the key press has to wait for this. Qt's
    // ControlModifier is the Command key on a Mac.
    ASSERT_TRUE(test::spinUntil([&] { return QApplication::activeWindow() == &settings; }, 2s));
    list->setFocus();
    const auto count = composition->widgets().size();
    QTest::keyClick(&settings, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(composition->widgets().size(), count + 1);
    EXPECT_EQ(scene_->selectedSettingsWidgetIds(), std::set<QUuid>{composition->widgets().back()->id()});

    // Delete asks; nothing goes before the answer.
    settings.deleteSelectedItems();
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->kind, SettingsViewAlert::Case::deleteWidgets);
    EXPECT_EQ(composition->widgets().size(), count + 1);
}

} // namespace
} // namespace kestrin
