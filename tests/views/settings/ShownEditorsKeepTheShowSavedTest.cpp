// Looking is no edit: a saved show with a connection and a widget of every
// registered kind keeps its unsaved-changes flag clear while the settings
// window shows each connection's and each widget's editor, and the main
// window's inspector each widget's.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/settings/PortableSettings.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"

#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Adds a connection and a widget of each registered kind to a fresh document, clears the
// unsaved-changes flag, then selects the items one at a time and checks that the flag stays clear.
// The selections go through the SceneViewModel that the windows share with the test, not through
// clicks. After each selection the test waits out the quiet interval, since an edit reaches the
// document late and an earlier look would miss it. The flag is cleared again after each check, so
// one editor's edit is not reported against the next one too.
class ShownEditorsTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // The show an earlier test saved would be loaded instead of a new one.
        test::emptySupportRoot();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // The window was built on references to the coordinator, the scene and the commands, so it
    // goes first and the coordinator last. The short spin after stop lets work that is still
    // queued run while the coordinator exists.
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    bool needsSave() const { return coordinator_->deviceSettings()->needsSave(); }
    // Past the quiet interval in which an edit would reach the document.
    static void settle() { test::spinFor(400ms); }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ShownEditorsTest, ShowingEveryFamilysEditorsLeavesTheShowSaved) {
    std::vector<std::shared_ptr<Connection>> connections;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds())
        if (auto connection = document().addConnection(kind)) connections.push_back(connection);
    // Kinds that yield no connection are skipped above, so this floor keeps the loops below from
    // passing with little or nothing to show.
    ASSERT_GT(connections.size(), 10u);
    const auto composition = document().compositions().at(1);
    document().setActiveCompositionId(composition->id());
    std::vector<std::shared_ptr<Widget>> widgets;
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds())
        if (auto widget = composition->addWidget(kind, connections)) widgets.push_back(widget);
    ASSERT_GT(widgets.size(), 20u);
    // Adding the connections and widgets is itself an edit. It has to land before the flag is
    // cleared, or it would raise the flag later and be blamed on the first editor.
    settle();
    // As a save leaves it.
    coordinator_->deviceSettings()->setNeedsSave(false);

    scene_->setSettingsSidebarItem(SettingsRootItem::connections);
    window_->menus()->settingsAction()->trigger();
    ASSERT_NE(window_->settingsWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_->settingsWindow()));
    for (const auto& connection : connections) {
        scene_->setSettingsConnectionsItems({SettingsConnectionsItem::connection(connection->id())});
        settle();
        EXPECT_FALSE(needsSave()) << "showing the editor of " << connection->info().name().toStdString();
        coordinator_->deviceSettings()->setNeedsSave(false);
    }

    scene_->setSettingsSidebarItem(SettingsRootItem::widgets);
    // The flag is not cleared after this wait, so an edit made by merely switching to the widgets
    // page fails the check of the first widget.
    settle();
    for (const auto& widget : widgets) {
        scene_->setSettingsWidgetsItems({SettingsWidgetsItem::widget(widget->id())});
        settle();
        EXPECT_FALSE(needsSave()) << "showing the settings editor of " << widget->name().toStdString();
        coordinator_->deviceSettings()->setNeedsSave(false);
    }
    window_->settingsWindow()->close();

    // The settings window is closed by now, which leaves the inspector as the editor under test.
    // An edit made by opening it counts against the first widget in the loop.
    scene_->setIsMainViewInspectorPresented(true);
    for (const auto& widget : widgets) {
        scene_->setSelectedLayoutWidgetIds({widget->id()});
        settle();
        EXPECT_FALSE(needsSave()) << "showing the inspector of " << widget->name().toStdString();
        coordinator_->deviceSettings()->setNeedsSave(false);
    }
}

} // namespace
} // namespace kestrin
