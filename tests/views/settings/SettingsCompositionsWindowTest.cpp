// The compositions page inside the settings window over the coordinator's own
// models: the window's Delete command asks first and removes only what the
// operator confirms, a busy recording locks the page's commands but not the
// reordering, and a size applied in the editor reaches the live widgets of
// the active composition.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionResolutionView.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/compositions/SettingsCompositions.h"

#include "support/Fixtures.h"
#include "support/GrantedAccess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using test::GrantedAccess;

// Runs a real settings window over a coordinator, its document and a scene view model, all built
// anew for each test. A test sets one end, such as the selection, the recording state or the
// editor, and reads the result at another: the document, the page, the alert or the live widget
// handlers. Selection and alert pass through the scene, so tests write and read them there. The
// window refers to both the coordinator and the scene, which fixes the order of set-up and
// tear-down. Effects that need the event loop or another queue are polled under a time limit.
class SettingsCompositionsWindowTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // The show an earlier test saved would be loaded instead of a new one.
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setDeviceSettings(&deviceSettings);
        document = coordinator->portableSettings();
        // Counts the document's save requests, so a test can compare the number before and after a
        // step.
        document->setSaveHandler([this] { ++saves; });
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        // Chosen before the window is built, so no test has to navigate to the page.
        scene->setSettingsSidebarItem(SettingsRootItem::compositions);
        window = std::make_unique<SettingsHome>(*coordinator, *scene);
        window->show();
        window->activateWindow();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The window was built over references to the scene and the coordinator, so it goes first.
        window.reset();
        scene.reset();
        coordinator->stop(true);
        // Lets queued events run while the coordinator they may concern still exists.
        test::spinFor(20ms);
        coordinator->setDeviceSettings(nullptr);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }

    SettingsCompositions& page() const {
        return *qobject_cast<SettingsCompositions*>(window->pageViews(SettingsRootItem::compositions).content);
    }
    SettingsCompositionsDetail& detail() const {
        return *qobject_cast<SettingsCompositionsDetail*>(window->pageViews(SettingsRootItem::compositions).detail);
    }
    // The ids go into a set, so the order in which a test passes compositions is lost.
    void select(const std::vector<std::shared_ptr<Composition>>& compositions) {
        std::set<SettingsCompositionsItem> items;
        for (const auto& c : compositions) items.insert(SettingsCompositionsItem::composition(c->id()));
        scene->setSettingsCompositionsItems(items);
    }
    // Gives up after three seconds and returns what the window holds, possibly null. Callers check
    // the pointer or hand it to press, which does.
    QMessageBox* waitForAlert() const {
        test::spinUntil([&] { return window->alertBox() && window->alertBox()->isVisible(); }, 3000ms);
        return window->alertBox();
    }
    // A failed assertion leaves only this helper, not the calling test. Waiting for the box to
    // hide keeps a following waitForAlert from finding the one just answered.
    static void press(QMessageBox* box, const char* button) {
        ASSERT_NE(box, nullptr);
        auto* found = box->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        test::spinUntil([&] { return !box->isVisible(); }, 2000ms);
    }

    // The coordinator is given this object's address. Declared before the coordinator, it is also
    // destroyed after it.
    DeviceSettings deviceSettings{RunningBuild{Version{1, 0, 0}, 1}};
    std::unique_ptr<AppCoordinator> coordinator;
    // Borrowed from the coordinator and valid only as long as that lives.
    PortableSettings* document = nullptr;
    int saves = 0;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsHome> window;
};

TEST_F(SettingsCompositionsWindowTest, TheWindowsDeleteAsksFirstAndRemovesOnlyWhatIsConfirmed) {
    ASSERT_NE(qobject_cast<SettingsCompositions*>(window->pageViews(SettingsRootItem::compositions).content), nullptr);
    const auto first = document->compositions().at(0);
    const auto second = document->compositions().at(1);
    const std::size_t count = document->compositions().size();
    select({second, first});

    window->deleteAction()->trigger();
    auto* box = waitForAlert();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(scene->settingsViewAlert().has_value());
    // Selected as second, first, yet the alert lists them in the document's order.
    EXPECT_EQ(scene->settingsViewAlert()->ids, (std::vector<QUuid>{first->id(), second->id()}));
    press(box, "alertCancelButton");
    EXPECT_EQ(document->compositions().size(), count);

    window->deleteAction()->trigger();
    // Read after the command but before the confirmation, so the increase awaited below comes
    // after the operator's yes.
    const int before = saves;
    press(waitForAlert(), "alertPrimaryButton");
    EXPECT_EQ(document->compositions().size(), count - 2);
    EXPECT_FALSE(document->composition(first->id()));
    EXPECT_EQ(page().list()->count(), int(count - 2));
    EXPECT_TRUE(test::spinUntil([&] { return saves > before; }, 3000ms));
}

TEST_F(SettingsCompositionsWindowTest, WhileRecordingTheCommandsAreLockedButRowsReorderAndTheDetailToolbarActs) {
    auto& view = coordinator->recordingModel()->view();
    // Only the view model's button state is set; the test starts no recording.
    view.setRecordingButtonState(RecordButtonState::started);
    EXPECT_FALSE(page().sortAscendingAction()->isEnabled());
    EXPECT_FALSE(page().addButton()->isEnabled());
    // The caller owns the returned menu.
    std::unique_ptr<QMenu> menu(page().makeContextMenu(0));
    for (auto* action : menu->actions()) EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // The window's Delete does nothing while busy.
    select({document->compositions().at(0)});
    window->deleteAction()->trigger();
    EXPECT_FALSE(scene->settingsViewAlert().has_value());

    const QUuid last = document->compositions().back()->id();
    // Moves the last row to the front through the document, and the list has to follow.
    document->moveCompositions({document->compositions().size() - 1}, 0);
    EXPECT_EQ(page().list()->idAt(0), last);

    // The detail's editor takes no input, but its toolbar group stays at
    // hand: another composition is activated during the show.
    const auto other = document->compositions().at(1);
    // Were it already active, the activation checked below would prove nothing.
    ASSERT_NE(other->id(), document->activeCompositionId());
    select({other});
    ASSERT_NE(detail().editor(), nullptr);
    EXPECT_FALSE(detail().editor()->nameField()->isEnabled());
    ASSERT_TRUE(detail().activateButton()->isEnabled());
    EXPECT_TRUE(detail().duplicateButton()->isEnabled());
    QTest::mouseClick(detail().activateButton(), Qt::LeftButton);
    EXPECT_EQ(document->activeCompositionId(), other->id());

    view.setRecordingButtonState(RecordButtonState::stopped);
    EXPECT_TRUE(detail().editor()->nameField()->isEnabled());
    EXPECT_TRUE(page().sortAscendingAction()->isEnabled());
    // Built again, so that the menu is made under the stopped state.
    menu.reset(page().makeContextMenu(0));
    EXPECT_TRUE(menu->findChild<QAction*>("duplicateComposition")->isEnabled());
}

TEST_F(SettingsCompositionsWindowTest, AnAppliedSizeReachesTheLiveWidgetsOfTheActiveComposition) {
    const auto composition = document->composition(document->addComposition(Resolution(1920, 1080)));
    ASSERT_EQ(composition->widgets().size(), 3u);
    coordinator->start(true);
    ASSERT_TRUE(test::spinUntil(
        [&] { return coordinator->isModelRunning(AppCoordinator::ModelsRunning::composition); }, 10000ms));
    document->activateComposition(composition->id(), CompositionChangeReason::userSelection);
    auto* model = coordinator->compositionModel();
    ASSERT_NE(model, nullptr);
    // Reads the handlers on their own queue. The call blocks until the block has run, so its
    // references to locals stay valid. Widgets without a handler are left out, so fewer than three
    // results means some are not live yet.
    const auto liveResolutions = [&] {
        std::vector<Resolution> found;
        widgetHandlerQueue()->sync([&] {
            for (const auto& widget : composition->widgets())
                if (auto handler = model->handler(widget->id())) found.push_back(handler->resolution());
        });
        return found;
    };
    // The handlers must exist before the edit; otherwise they could simply be created with the new
    // size.
    ASSERT_TRUE(test::spinUntil([&] { return liveResolutions().size() == 3; }, 5000ms));

    select({composition});
    auto* editor = detail().editor();
    ASSERT_NE(editor, nullptr);
    auto* sizing = editor->resolutionView();
    // The main button is pressed once before the preset is picked and once after it, and the size
    // is checked only after the second press.
    sizing->pressMain();
    auto* picker = sizing->presetPicker();
    const int row = picker->findData(static_cast<int>(ResolutionPreset::hd4k));
    picker->setCurrentIndex(row);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it.
    Q_EMIT picker->activated(row);
    sizing->pressMain();
    EXPECT_EQ(composition->resolution(), Resolution(3840, 2160));
    const std::vector<Resolution> uhd(3, Resolution(3840, 2160));
    EXPECT_TRUE(test::spinUntil([&] { return liveResolutions() == uhd; }, 5000ms));
}

} // namespace
} // namespace kestrin
