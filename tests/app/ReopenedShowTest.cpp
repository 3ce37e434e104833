// A show saved and read again is not changed by the reading: a connection
// of every registered kind and a widget of every registered kind, saved to
// the show's file, then read by a new coordinator that runs them, leave the
// unsaved-changes flag clear.
#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class Granted : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

class ReopenedShowTest : public test::DesktopHomeTest {
protected:
    std::unique_ptr<AppCoordinator> launch() {
        auto coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<Granted>()));
        coordinator->loadDeviceSettings();
        coordinator->start(false);
        EXPECT_TRUE(test::spinUntil([&] { return coordinator->status() == AppCoordinator::allModelsRunning; }, 10s));
        return coordinator;
    }
    static void quit(std::unique_ptr<AppCoordinator>& coordinator) {
        coordinator->stop(true);
        test::spinUntil([&] { return coordinator->status() == 0; });
        coordinator.reset();
        test::spinFor(50ms);
    }
};

TEST_F(ReopenedShowTest, ReadingEveryFamilysConnectionAndWidgetLeavesTheShowSaved) {
    auto first = launch();
    auto& document = *first->portableSettings();
    std::vector<std::shared_ptr<Connection>> added;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        if (auto connection = document.addConnection(kind)) added.push_back(connection);
    }
    ASSERT_GT(added.size(), 10u);
    const auto composition = document.compositions().at(1);
    std::size_t widgets = 0;
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds()) {
        if (composition->addWidget(kind, added)) ++widgets;
    }
    ASSERT_GT(widgets, 20u);
    document.setActiveCompositionId(composition->id());
    // The handlers settle; then the operator saves.
    test::spinFor(1500ms);
    const auto file = folder() / "Shows" / "Everything.kestrin";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(document.exportSettingsFile(file, true));
    ASSERT_TRUE(test::spinUntil([&] { return !first->deviceSettings()->needsSave(); }));
    test::spinFor(1000ms);
    EXPECT_FALSE(first->deviceSettings()->needsSave()) << "running the saved show changed it";
    const std::size_t connections = document.connections().size();
    quit(first);

    auto second = launch();
    ASSERT_EQ(second->portableSettings()->connections().size(), connections) << "not the same show";
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "reading the show changed it";
    test::spinFor(2000ms);
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "running the show read again changed it";
    quit(second);
}

} // namespace
} // namespace kestrin
