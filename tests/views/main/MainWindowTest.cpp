// The main window driven as an operator would, through QTest against the
// coordinator's own recording model fed by a paced source: the space bar
// records, the document menus work and are locked while recording, and
// closing the window while recording asks first. Pictures land in /tmp.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/CameraPreview.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "models/device/PermissionsModel.h"
#include "views/common/ViewMotion.h"
#include "views/composition/CompositionView.h"
#include "views/main/CameraChangesView.h"
#include "views/main/CaptureActiveDeviceSummary.h"
#include "views/main/ConnectionStatusItem.h"
#include "views/main/ConnectionStatusPill.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/ConnectionsStatus.h"
#include "views/main/MainInspector.h"
#include "views/main/MainSidebar.h"
#include "views/main/MainSidebarSection.h"
#include "views/main/MainSidebarStatusIcon.h"
#include "views/main/MainMenus.h"
#include "views/main/MainView.h"
#include "views/main/MainWindow.h"
#include "views/common/WindowPlacement.h"
#include "views/main/RecordButton.h"
#include "views/main/StatusBannerArea.h"
#include "views/onboarding/OnboardingHome.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/settings/SettingsHome.h"
#include "views/main/CameraViewContainer.h"
#include "views/main/AudioMeterBar.h"
#include "models/recording/RecordingDeviceApplication.h"
#include "views/audio/SidebarAudioMeters.h"
#include "models/capture/CaptureDeviceRotation.h"
#include "views/main/CameraRotationObserverView.h"
#include "models/capture/AudioPreview.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/PacedCaptureSource.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QIcon>
#include <QImage>

#include <QAbstractButton>

#include <QComboBox>
#include <QDialog>
#include <QToolBar>
#include <QStyle>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives a shown main window with synthetic keys, clicks and menu triggers, then reads the outcome
// from the recording model, the document, the scene or the files written. For each case the
// fixture builds a coordinator, a scene, the document commands with a scripted file picker, and a
// window over them, after resetting the device settings that outlive a case. Outcomes that arrive
// through the event loop are awaited with spinUntil; that nothing happens is checked after a fixed
// wait. The MainMenusSupport cases build the menus directly, without this fixture.
class MainWindowTest : public test::DesktopHomeTest {
protected:
    // Builds things in the order they depend on each other: settings first, then the scene and the
    // commands, then the coordinator's hooks, and the window last, since it is constructed from
    // the other three. A failed assertion in here keeps the body of the case from running.
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        // Past the introduction: the window opens on its working face.
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        // The process-wide device settings outlive each case: no document file
        // is remembered from an earlier one.
        coordinator_->deviceSettings()->setPortableSettingsDirectory(std::nullopt);
        coordinator_->deviceSettings()->setPortableSettingsName(QString());
        // Nothing unsaved is left from an earlier case.
        coordinator_->deviceSettings()->setNeedsSave(false);
        auto& model = *coordinator_->recordingModel();
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});
        // The navigation file lies in the case's own folder. The cases about the navigation state
        // open or delete this same file by name, so the name must stay the same in all three
        // places.
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        AppCoordinator::ApplicationHooks hooks;
        commands_->installHooks(hooks);
        // Assigned after installHooks, so this is the terminate in force whatever the commands put
        // there. It asks the coordinator as a real quit would, but only counts the answer
        // terminateNow, so the test process lives on and a refused or postponed quit leaves the
        // count alone.
        hooks.terminate = [this] {
            if (coordinator_->shouldTerminate() == AppCoordinator::TerminationReply::terminateNow) ++terminations_;
        };
        // The hooks are moved into the coordinator, so they must be complete by now; a change made
        // to the local object afterwards would not reach it.
        coordinator_->setApplicationHooks(std::move(hooks));
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        window_->activateWindow();
        // Qt delivers window shortcuts only in the active window, so keys pressed before
        // activation could be lost and a case would fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // Takes things down against the order of SetUp. The source goes first because it feeds the
    // model, then the window, the commands and the scene, and the coordinator last. This is done
    // by hand because the members would otherwise be destroyed only after the base class's
    // TearDown had run.
    void TearDown() override {
        source_.reset();
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        // Lets the event loop run once more, so that whatever stop has queued is delivered while
        // the coordinator still exists.
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    RecordingModel& model() const { return *coordinator_->recordingModel(); }
    // Starts a 320 by 180 source without sound and waits for the first composited frame, so that a
    // caller starts from a running picture. The case about the sound meters makes its own source,
    // with the last argument true. A failed assertion here leaves this helper alone; the calling
    // case goes on.
    void feed() {
        source_ = std::make_unique<test::PacedCaptureSource>(model(), 320, 180, false);
        ASSERT_TRUE(test::spinUntil([&] { return model().intake().hasCompositedFrame(); }));
    }
    // Spins the event loop until the button has the wanted state, for at most 8 seconds. A timeout
    // gives false rather than a failure, so callers have to wrap it in an assertion.
    bool waitForButton(RecordButtonState state) {
        return test::spinUntil([&] { return model().recordButtonState() == state; }, 8000ms);
    }
    // Presses the space bar in the window and waits for the started state. The callers all call
    // feed first, so that there are frames to record.
    void startWithSpaceBar() {
        QTest::keyClick(window_.get(), Qt::Key_Space);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
    }
    std::vector<QAction*> documentActions() const {
        auto* menus = window_->menus();
        return {menus->newAction(), menus->openAction(), menus->saveAction(), menus->saveAsAction()};
    }
    // Waits up to 3 seconds for a visible alert. The result of the wait is dropped and the box is
    // returned as it is at that moment, possibly null, so callers check the pointer before using
    // it.
    QMessageBox* waitForAlert() const {
        test::spinUntil([&] { return window_->alertBox() && window_->alertBox()->isVisible(); }, 3000ms);
        return window_->alertBox();
    }
    // Finds the button by its object name, not by its translated text. When there is none it fails
    // under that name and clicks nothing, and the calling case continues.
    static void press(QMessageBox* box, const char* button) {
        auto* found = box->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // Runs the event loop for 100 ms first, so that pending layout and painting are done before
    // the window is drawn into the picture. The name "idle" gives /tmp/kestrin-main-idle.png. The
    // result of the save is not checked, so a picture that cannot be written fails no case.
    void screenshot(const char* name) {
        test::spinFor(100ms);
        window_->grab().save(QStringLiteral("/tmp/kestrin-main-%1.png").arg(name));
    }
    // Creates the folder on demand. An existing folder is no error for create_directories, so a
    // case may call this as often as it likes and get the same path.
    fs::path documentsFolder() const {
        const fs::path folder = this->folder() / "Shows";
        fs::create_directories(folder);
        return folder;
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    // Handed to the commands, which are declared after it and so are destroyed before it. A case
    // queues its answers in responses before it triggers a command, and reads from requests what
    // was asked of the panel.
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::PacedCaptureSource> source_;
    // Counts the calls of the terminate hook that the coordinator answered with terminateNow.
    int terminations_ = 0;
};

// Follows one recording from idle to finished and checks the four document actions in each stage:
// enabled, disabled, enabled again. The movie is then read by ffprobe, which has to be installed
// for this case to pass.
TEST_F(MainWindowTest, SpaceBarRecordsAMovieAndTheDocumentMenusAreLockedMeanwhile) {
    // A composition of the camera's size, so the picture shows.
    auto& document = *coordinator_->portableSettings();
    document.activateComposition(document.addComposition(Resolution(320, 180)), CompositionChangeReason::userSelection);
    feed();
    screenshot("idle");
    for (auto* action : documentActions()) EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    // The layout overlay goes as the recording starts, with the spring of the layout switch.
    scene_->setIsLayoutVisible(true);
    // Optional, so that a change that never comes leaves it empty and the comparison below fails.
    // The curve is read inside the slot, at the moment the layout is being hidden.
    std::optional<MotionCurve> hiding;
    QObject::connect(scene_.get(), &SceneViewModel::isLayoutVisibleChanged, window_.get(),
                     [&] { hiding = WithMotion::current(); });
    startWithSpaceBar();
    EXPECT_FALSE(scene_->isLayoutVisible());
    EXPECT_EQ(hiding, MotionCurve::spring(0.15, 0.85));
    for (auto* action : documentActions()) EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // Their shortcuts reach nothing either: no panel is asked for.
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
    // Nothing marks the moment at which a key has had no effect, so the case gives a panel 200 ms
    // to be asked for before it looks at the list of requests.
    test::spinFor(200ms);
    EXPECT_TRUE(picker_.requests.empty());
    // Together with the 200 ms above, the recording runs for about 1.7 seconds, well over the half
    // second that is asked of the movie at the end.
    test::spinFor(1500ms);
    screenshot("recording");

    QTest::keyClick(window_.get(), Qt::Key_Space);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    for (auto* action : documentActions()) EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    const QString movie = model().lastRecordingPath();
    ASSERT_FALSE(movie.isEmpty());
    // The slash after Desktop is part of the check: a folder whose name merely begins with Desktop
    // would not pass.
    EXPECT_TRUE(movie.startsWith(home_ + "/Desktop/")) << movie.toStdString();
    // A finished movie: ffprobe reads a duration from it.
    const auto probe = test::runProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                         "default=noprint_wrappers=1:nokey=1", movie.toStdString()});
    // Stops here when ffprobe failed. Otherwise its error text would reach std::stod, which throws
    // on text that does not start with a number.
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    // std::stod reads the leading number and ignores the line break that follows it.
    EXPECT_GT(std::stod(probe.output), 0.5);
}

// Starts capture, feeds frames, presses the button and waits for a picture file on the desktop of
// the test's home. The still has to come out at the size of the frames fed, 320 by 180.
TEST_F(MainWindowTest, TheSnapshotButtonWritesAJPEGOfThePicture) {
    // Capture runs, as once the application has started.
    model().setStartupDelay(0ms);
    model().start();
    ASSERT_TRUE(test::spinUntil([&] { return model().status() == RecordingModel::Status::initialized; }));
    feed();
    // The still is the picture the window shows; it reaches the main thread after the frame.
    ASSERT_TRUE(test::spinUntil([&] { return model().previewImage().has_value(); }, 5000ms));
    auto* button = window_->findChild<QAbstractButton*>("snapshotButton");
    ASSERT_NE(button, nullptr);
    const QDir desktop(home_ + "/Desktop");
    // Lists the folder again on each call, so it can be polled while the file is being written.
    const auto stills = [&] { return desktop.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files); };
    // With no still there beforehand, the first entry found later must be the one this click
    // produced.
    ASSERT_TRUE(stills().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !stills().isEmpty(); }, 10000ms));
    QImage still;
    // The file can appear in the folder before its last byte is written, so loading is repeated
    // until the picture decodes.
    ASSERT_TRUE(test::spinUntil([&] { return still.load(stills().front().absoluteFilePath()); }, 2000ms));
    EXPECT_EQ(still.size(), QSize(320, 180));
}

TEST_F(MainWindowTest, TheSidebarShowsOneMeterPerRecordedChannelOfTheSound) {
    // Made here and not through feed, which asks for a source without sound.
    source_ = std::make_unique<test::PacedCaptureSource>(model(), 320, 180, true);
    auto* meters = window_->findChild<SidebarAudioMeters*>();
    ASSERT_NE(meters, nullptr);
    // The expected number of meters: the channels that are enabled. It is counted from the model
    // each time, so the case does not depend on how many channels the source has.
    const auto recorded = [&] {
        qsizetype count = 0;
        for (const auto& channel : model().audioChannels().audioPreview().orderedChannels()) count += channel->enabled() ? 1 : 0;
        return count;
    };
    // The recorded positions come with the reports after the first.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto ordered = model().audioChannels().audioPreview().orderedChannels();
            // Waits for three things: an enabled channel, an output position on the first channel,
            // and at least one meter bar. The count stands first on purpose: it proves the list is
            // not empty before front is called on it.
            return recorded() > 0 && ordered.front()->outputIndex() && !meters->findChildren<AudioMeterBar*>().isEmpty();
        },
        5000ms));
    // Brings the rows up to date at once, so that the count below does not depend on when the
    // meters would next have redrawn themselves.
    meters->redrawNow();
    EXPECT_EQ(meters->findChildren<AudioMeterBar*>().size(), recorded());
    EXPECT_TRUE(meters->isVisibleTo(window_.get()));
    ASSERT_FALSE(meters->meters().empty());
    EXPECT_EQ(meters->meters().front()->trackLabel()->text(), QStringLiteral("01"));

    // A channel that is not recorded has no row; with none recorded the section goes.
    for (const auto& channel : model().audioChannels().audioPreview().channels()) channel->setEnabled(false);
    meters->redrawNow();
    EXPECT_TRUE(meters->findChildren<AudioMeterBar*>().isEmpty());
    // isVisibleTo asks whether the section would show when the window does. It is therefore false
    // here because the section or something around it was hidden, not because of the state of the
    // window.
    EXPECT_FALSE(meters->isVisibleTo(window_.get()));
}

// Presses the space bar with the inspector open and expects no recording, then closes the
// inspector and records with the same key. The second half shows that it was the inspector that
// held the key back, and not a missing picture or a lost focus.
TEST_F(MainWindowTest, TheSpaceBarRecordsNothingWhileTheInspectorIsShown) {
    feed();
    QTest::mouseClick(window_->findChild<QWidget*>("inspectorButton"), Qt::LeftButton);
    ASSERT_TRUE(scene_->isMainViewInspectorPresented());
    EXPECT_TRUE(window_->mainView()->inspectorColumn()->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // Gives a recording half a second to start by mistake before the button is read.
    test::spinFor(500ms);
    EXPECT_EQ(model().recordButtonState(), RecordButtonState::stopped);

    // The events page, as the operator opens it.
    auto* inspector = window_->findChild<MainViewInspector*>();
    ASSERT_NE(inspector, nullptr);
    QTest::mouseClick(inspector->pageButton(MainInspectorPage::events), Qt::LeftButton);
    EXPECT_EQ(scene_->mainViewInspectorPage(), MainInspectorPage::events);
    screenshot("events-page");

    QTest::mouseClick(window_->findChild<QWidget*>("inspectorButton"), Qt::LeftButton);
    EXPECT_FALSE(scene_->isMainViewInspectorPresented());
    EXPECT_FALSE(window_->mainView()->inspectorColumn()->isVisible());
    startWithSpaceBar();
    QTest::keyClick(window_.get(), Qt::Key_Space);
    EXPECT_TRUE(waitForButton(RecordButtonState::stopped));
}

// The detail area's back layer hands the capture rotation a preview layer of
// its own as soon as the window is made; it shows nothing and takes no room.
TEST_F(MainWindowTest, TheDetailAreaHandsTheRotationItsPreviewLayer) {
    auto* observer = window_->findChild<CameraRotationObserverView*>();
    ASSERT_NE(observer, nullptr);
    ASSERT_NE(observer->previewLayer(), nullptr);
    // Compares the pointers: the rotation must hold the very layer the observer owns, not another
    // one of the same kind.
    EXPECT_EQ(model().deviceApplication().captureDeviceRotation().layer(), observer->previewLayer());
    EXPECT_EQ(observer->size(), QSize(0, 0));
    // With this attribute Qt passes mouse events on to the widgets beneath, so the observer cannot
    // swallow a click meant for the picture.
    EXPECT_TRUE(observer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// While the camera layer shows the edit layout, the window is titled after
// it; otherwise the window keeps the application's title.
TEST_F(MainWindowTest, TheEditLayoutNamesTheWindowWhileItShows) {
    // Taken before the view changes, so the end of the case can check that this very title comes
    // back once the edit mode is left.
    const QString title = window_->windowTitle();
    EXPECT_EQ(title, localized("COMMON_APP_TITLE"));
    Composition composition(nullptr, QSizeF(1920, 1080), std::vector<std::shared_ptr<Widget>>{}, std::set<std::int64_t>{},
                            std::set<Resolution>{});
    auto* camera = window_->mainView()->previewArea();
    camera->setComposition(&composition);
    camera->setMode(CompositionViewMode::edit);
    EXPECT_EQ(window_->windowTitle(), localized("CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_NAVIGATION_TITLE"));
    camera->setMode(CompositionViewMode::combined);
    EXPECT_EQ(window_->windowTitle(), title);
    // The composition lives on this function's stack and the window lives until TearDown. The view
    // has to let go of the pointer here, or it would be left pointing at a destroyed object.
    camera->setComposition(nullptr);
}

// The View menu's command turns the inspector as the toolbar button does,
// and says which way it turns it.
TEST_F(MainWindowTest, TheViewMenuShowsAndHidesTheInspector) {
    QAction* command = window_->inspectorAction();
    ASSERT_NE(command, nullptr);
    auto* view = window_->menuBar()->findChild<QMenu*>("viewMenu");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(command));
    ASSERT_FALSE(scene_->isMainViewInspectorPresented());
    EXPECT_EQ(command->text(), localized("COMMANDS_MENU_SHOW_INSPECTOR_BUTTON_TITLE"));
    // Counts the change signals. Two triggers must give exactly two; a command that set the state
    // twice for one trigger would raise the count even though the inspector ended up right.
    int changes = 0;
    QObject::connect(scene_.get(), &SceneViewModel::isMainViewInspectorPresentedChanged, [&] { ++changes; });
    command->trigger();
    EXPECT_TRUE(scene_->isMainViewInspectorPresented());
    EXPECT_TRUE(window_->mainView()->inspectorColumn()->isVisible());
    // The text names what the next trigger will do, so it reads Hide while the inspector shows.
    EXPECT_EQ(command->text(), localized("COMMANDS_MENU_HIDE_INSPECTOR_BUTTON_TITLE"));
    command->trigger();
    EXPECT_FALSE(scene_->isMainViewInspectorPresented());
    EXPECT_FALSE(window_->mainView()->inspectorColumn()->isVisible());
    EXPECT_EQ(changes, 2);
}

// The toolbar's inspector button: its title beside the symbol, no hover text
// and no pressed state; each press turns the inspector, once.
TEST_F(MainWindowTest, TheInspectorButtonTurnsTheInspectorAndStaysAPlainButton) {
    auto* button = window_->findChild<QToolButton*>("inspectorButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button->text(), localized("COMMON_INSPECTOR_BUTTON_TITLE"));
    EXPECT_STREQ(systemName(AppSymbol::commonInspector), "sidebar.trailing");
    EXPECT_TRUE(button->toolTip().isEmpty());
    ASSERT_FALSE(scene_->isMainViewInspectorPresented());
    int changes = 0;
    QObject::connect(scene_.get(), &SceneViewModel::isMainViewInspectorPresentedChanged, [&] { ++changes; });
    // The reference picture for the two comparisons below. They compare pixel by pixel, so a
    // pressed, checked or highlighted look left behind after a click would show up.
    const QImage before = button->grab().toImage();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(scene_->isMainViewInspectorPresented());
    EXPECT_TRUE(window_->mainView()->inspectorColumn()->isVisible());
    EXPECT_EQ(changes, 1);
    // Drawn as it was before the press, while the inspector shows.
    EXPECT_FALSE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->grab().toImage(), before);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(scene_->isMainViewInspectorPresented());
    EXPECT_FALSE(window_->mainView()->inspectorColumn()->isVisible());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(button->grab().toImage(), before);
}

// The sidebar opens 180 wide and may be narrowed further.
TEST_F(MainWindowTest, TheSidebarStartsAtItsIdealWidthWithNoMinimum) {
    // Gives the splitter a known width to share out. The short spin after it lets the resize reach
    // the columns before the sidebar is measured.
    window_->resize(1280, 720);
    test::spinFor(50ms);
    QWidget* sidebar = window_->mainView()->sidebarColumn();
    EXPECT_EQ(sidebar->width(), 180);
    auto* splitter = window_->mainView()->findChild<QSplitter*>("mainSplitter");
    ASSERT_NE(splitter, nullptr);
    QList<int> sizes = splitter->sizes();
    // Hands the width taken from the sidebar to the next column, so the sum stays the same and the
    // splitter has nothing to spread out itself. From 180 to 120 the neighbour gains 60. This line
    // must come first, as it needs the old width that the next line overwrites.
    sizes[1] += sizes[0] - 120;
    sizes[0] = 120;
    splitter->setSizes(sizes);
    // A minimum width above 120 would have stopped the sidebar short of this.
    EXPECT_EQ(sidebar->width(), 120);
}

TEST_F(MainWindowTest, APreviewWhoseSourceGoesQuietShowsTheSourceLostScreenUntilFramesReturn) {
    auto& document = *coordinator_->portableSettings();
    document.activateComposition(document.addComposition(Resolution(320, 180)), CompositionChangeReason::userSelection);
    // Set before capture starts. The 600 ms lie well inside the 3 seconds the case later waits for
    // the lost source to be noticed.
    model().preview().setPreviewSourceTimeout(600ms);
    model().start();
    ASSERT_TRUE(test::spinUntil([&] { return model().status() == RecordingModel::Status::initialized; }));
    feed();
    auto* area = window_->mainView()->previewArea();
    ASSERT_TRUE(test::spinUntil([&] { return area->choice().content == CameraViewContainer::Content::camera; }));

    // The source object stays and merely falls silent, so the loss has to be noticed from the
    // missing frames.
    source_->setDelivering(false);
    ASSERT_TRUE(test::spinUntil([&] { return area->choice().content == CameraViewContainer::Content::sourceLost; },
                                3000ms));
    // The last frame must be dropped with the source, so that no stale picture stands in for a
    // live one.
    EXPECT_FALSE(window_->mainView()->cameraPreview()->image());
    source_->setDelivering(true);
    EXPECT_TRUE(test::spinUntil([&] { return area->choice().content == CameraViewContainer::Content::camera; }, 3000ms));
    EXPECT_TRUE(window_->mainView()->cameraPreview()->image());
}

TEST_F(MainWindowTest, TheStatusBannerWritesItsTextInThePrimaryColourOnRed) {
    auto* banner = window_->findChild<QLabel*>("statusBanner");
    ASSERT_NE(banner, nullptr);
    model().view().showStatusMessage(LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE"));
    // Ends the slide of the banner at once, so that it is measured at its resting place and not
    // halfway in.
    Motion::finishAll();
    ASSERT_TRUE(banner->isVisible());
    const QImage picture = banner->grab().toImage();
    const QColor primary = window_->palette().color(QPalette::WindowText);
    // Adds up the differences of the three channels and calls colours near when the sum is below
    // 60. Against white, (240, 240, 240) differs by 15 three times, 45 in all, and is near; (235,
    // 235, 235) reaches 60 and is not.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    };
    int primaryPixels = 0;
    int whitePixels = 0;
    // Inside the rounded corners, where the banner is all red but its text.
    for (int y = 4; y < picture.height() - 4; ++y) {
        for (int x = 4; x < picture.width() - 4; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (near(pixel, primary)) ++primaryPixels;
            if (near(pixel, Qt::white)) ++whitePixels;
        }
    }
    // Smoothed text has few pixels of its full colour, so more than ten are enough. Together with
    // the next check this needs a window text colour other than white: with white text the two
    // could not both hold.
    EXPECT_GT(primaryPixels, 10) << "the message is not drawn in the primary colour";
    EXPECT_EQ(whitePixels, 0) << "the message is drawn in white";
    // One pixel in from the left edge at half the height: below the rounded corner and before the
    // text begins, so it shows the bare background.
    const QColor middle = picture.pixelColor(1, picture.height() / 2);
    EXPECT_GT(middle.red(), 150) << "the banner is red";
    EXPECT_LT(middle.green(), 100);
}

// Sets the lost state on the preview directly, without waiting for a timeout, then follows the
// banner in and out by setting the time of its animation by hand. The dimming is checked last,
// both its place above the banner and its switching.
TEST_F(MainWindowTest, ALostSourceIsShownInThePreviewWithTheStatusBannerAndDimming) {
    feed();
    auto* banner = window_->findChild<QLabel*>("statusBanner");
    auto* dimming = window_->findChild<QWidget*>("dimming");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(dimming, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(dimming->isVisible());

    window_->mainView()->cameraPreview()->updateStatus(CameraPreview::Status::sourceLost);
    EXPECT_EQ(window_->mainView()->previewArea()->choice().content, CameraViewContainer::Content::sourceLost);
    auto& view = model().view();
    view.showStatusMessage(LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE").resolved());
    // By default a QLabel guesses whether its text is rich text. Fixed to plain text, markup
    // inside a message is shown as it is written.
    EXPECT_EQ(banner->textFormat(), Qt::PlainText);
    // It moves in from the top edge as the message was published, linearly
    // in a tenth of a second: above it at first, at its place at the end.
    auto* area = window_->mainView()->statusBannerArea();
    auto* motion = area->motion();
    ASSERT_TRUE(motion->isMoving());
    EXPECT_EQ(motion->duration(), 100);
    // Paused, the animation moves only when the case sets its time. If it kept running, the
    // positions read below would depend on how fast the test machine is.
    motion->pause();
    motion->setCurrentTime(0);
    // At the start the top is minus the banner's height, so its last row of pixels lies at -1,
    // just outside the area.
    EXPECT_LE(banner->geometry().bottom(), 0) << "still above the picture";
    const QRect rest = area->restingGeometry();
    motion->setCurrentTime(25);
    // The way runs from minus the height to the resting top, and three quarters of it are left at
    // 25 of 100 ms. With a resting top of 9 and a height of 31, the banner starts at -31, has 40
    // to go, and stands at 9 - 30 = -21. Rounding gives whole pixels.
    EXPECT_EQ(banner->geometry().top(), rest.top() + int(std::lround(0.75 * (-rest.height() - rest.top()))))
        << "a quarter of the way in after a quarter of the time";
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_GT(banner->geometry().bottom(), 0);
    EXPECT_LT(banner->geometry().top(), area->restingGeometry().top());
    motion->setCurrentTime(motion->duration());
    EXPECT_EQ(banner->geometry(), area->restingGeometry());
    EXPECT_EQ(banner->geometry().top(), area->style()->pixelMetric(QStyle::PM_LayoutTopMargin)) << "the default inset";
    screenshot("source-lost");
    // And leaves the same way, shown until it is out.
    view.clearStatusMessage();
    ASSERT_TRUE(motion->isMoving());
    EXPECT_EQ(motion->duration(), 100);
    EXPECT_TRUE(banner->isVisible());
    // Clearing the message has started the animation again, so it has to be paused again before
    // its time is set.
    motion->pause();
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_LT(banner->geometry().top(), area->restingGeometry().top());
    motion->setCurrentTime(motion->duration());
    // Hidden only when the way out is complete. At half time, checked above, the banner still had
    // to be visible.
    EXPECT_FALSE(banner->isVisible());
    // The dimming lies over the banner.
    const auto layers = banner->parentWidget()->parentWidget()->children();
    // Child widgets of one parent are painted in the order of its list of children, so the higher
    // index is the layer on top. The area and the dimming are compared because they are siblings;
    // the banner itself is a level deeper.
    EXPECT_GT(layers.indexOf(dimming), layers.indexOf(area));

    view.setDisplayDimmed(true);
    EXPECT_TRUE(dimming->isVisible());
    view.setDisplayDimmed(false);
    EXPECT_FALSE(dimming->isVisible());
}

TEST_F(MainWindowTest, SaveAsWritesTheDocumentAndSaveWritesItAgainWithoutAsking) {
    const fs::path chosen = documentsFolder() / "Tosca.kestrin";
    // The answer is queued before the command is triggered, so that it is ready when the picker is
    // asked.
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(chosen.string()))}));
    window_->menus()->saveAsAction()->trigger();
    // Waits for content as well as for the name, because a file can exist for a moment before
    // anything is in it.
    ASSERT_TRUE(test::spinUntil([&] { return fs::exists(chosen) && fs::file_size(chosen) > 0; }));
    ASSERT_EQ(picker_.requests.size(), 1u);
    EXPECT_EQ(picker_.requests[0].mode, PanelRequest::Mode::saveFile);
    EXPECT_EQ(coordinator_->deviceSettings()->portableSettingsName(), "Tosca.kestrin");

    // With the file gone, its coming back can be due only to the second save.
    fs::remove(chosen);
    window_->menus()->saveAction()->trigger();
    EXPECT_TRUE(test::spinUntil([&] { return fs::exists(chosen); }));
    // Still the one request from Save As: the second save must take the remembered path without
    // asking.
    EXPECT_EQ(picker_.requests.size(), 1u) << "save writes to the remembered file";
}

// Save as presets nothing: no name, whatever the show is called or which
// file was last saved, no folder, wherever that file lies, and no type.
TEST_F(MainWindowTest, SaveAsPresetsNoNameAndNoFolder) {
    // Works on a copy of the recording settings, which is set back as a whole. Show name, last
    // file name and folder are all given here, so each of them could turn up in the request if the
    // panel took a preset from it.
    Recording recording = coordinator_->portableSettings()->recording();
    recording.showName = QStringLiteral("Gala Night");
    coordinator_->portableSettings()->setRecording(recording);
    coordinator_->deviceSettings()->setPortableSettingsName(QStringLiteral("Old.kestrin"));
    coordinator_->deviceSettings()->setPortableSettingsDirectory(
        QUrl::fromLocalFile(QString::fromStdString(documentsFolder().string())));
    picker_.responses.push_back(ScriptedFilePicker::cancel());
    window_->menus()->saveAsAction()->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return !picker_.requests.empty(); }));
    EXPECT_EQ(picker_.requests[0].mode, PanelRequest::Mode::saveFile);
    EXPECT_EQ(picker_.requests[0].defaultName, QString());
    EXPECT_EQ(picker_.requests[0].directory, QString());
    EXPECT_TRUE(picker_.requests[0].nameFilters.isEmpty());
    EXPECT_TRUE(picker_.requests[0].mimeTypeFilters.isEmpty());
}

// Changes not saved to the show's file stay on this computer for the next
// launch: Quit asks nothing about them.
TEST_F(MainWindowTest, QuitWithUnsavedChangesEndsTheApplicationWithoutAsking) {
    coordinator_->deviceSettings()->setNeedsSave(true);
    window_->menus()->quitAction()->trigger();
    // The hook counts only a quit the coordinator granted, so reaching 1 shows that Quit went
    // through with unsaved changes, not just that it was asked for.
    EXPECT_TRUE(test::spinUntil([&] { return terminations_ == 1; }));
    EXPECT_FALSE(coordinator_->alert().has_value());
    EXPECT_EQ(window_->alertBox(), nullptr);
}

TEST_F(MainWindowTest, SaveWithoutADocumentFileAsksForOneAndACancelWritesNothing) {
    // SetUp has cleared the remembered file name and folder, so Save has no file to write to and
    // must ask, just as Save As would. No answer is queued for the picker.
    window_->menus()->saveAction()->trigger();
    test::spinFor(100ms);
    ASSERT_EQ(picker_.requests.size(), 1u);
    EXPECT_EQ(picker_.requests[0].mode, PanelRequest::Mode::saveFile);
    // The folder may be created by this very call; what counts is that no document was written
    // into it.
    EXPECT_TRUE(fs::is_empty(documentsFolder()));
}

TEST_F(MainWindowTest, OpenImportsTheChosenDocumentAndNewReplacesTheShow) {
    auto& document = *coordinator_->portableSettings();
    const fs::path saved = documentsFolder() / "Two.kestrin";
    const std::size_t original = document.compositions().size();
    document.addComposition(Resolution(1280, 720));
    document.addComposition(Resolution(1920, 1080));
    ASSERT_TRUE(document.exportSettingsFile(saved, true));
    // The count serves as the mark of the saved document: it must change when New replaces the
    // show and come back when the file is opened.
    const std::size_t withTwo = document.compositions().size();
    ASSERT_EQ(withTwo, original + 2);

    // New: the show set-up is replaced by a new one.
    coordinator_->deviceSettings()->setNeedsSave(false);
    // The unsaved flag was cleared just above, because New would otherwise ask first and wait for
    // an answer, as NewWithUnsavedChangesAsksFirst shows.
    window_->menus()->newAction()->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return document.compositions().size() != withTwo; }));

    // Open: the panel, then the chosen document.
    coordinator_->deviceSettings()->setNeedsSave(false);
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(saved.string()))}));
    window_->menus()->openAction()->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return document.compositions().size() == withTwo; }));
    // Counts over both commands: New asked for no file, and Open asked once.
    ASSERT_EQ(picker_.requests.size(), 1u);
    EXPECT_EQ(picker_.requests[0].mode, PanelRequest::Mode::openFile);
}

// Opening a document runs with no window of its own: nothing appears over
// the main window while the archive is read, and a file that cannot be read
// is only logged.
TEST_F(MainWindowTest, OpeningADocumentShowsNoWindowOfItsOwnAndAFailureIsOnlyLogged) {
    // Opens a large document and then a broken one while watching which windows appear. The number
    // of compositions tells whether a document was taken over, and the log tells how the opening
    // ended.
    auto& document = *coordinator_->portableSettings();
    document.addComposition(Resolution(1280, 720));
    const std::size_t withOne = document.compositions().size();
    const fs::path saved = documentsFolder() / "Big.kestrin";
    // Enough to read for a while: a picture of random bytes.
    {
        fs::create_directories(document.supportDirectory() / "Portable" / "Images");
        // The surrounding block ends the life of the stream, so all bytes are written and the file
        // is closed before the document is exported.
        std::ofstream image(document.supportDirectory() / "Portable" / "Images" / "Noise.png", std::ios::binary);
        std::mt19937 random(7);
        // 48 << 20 is 50,331,648 bytes, written as 12,582,912 words of four bytes. Random bytes
        // hardly compress, so the archive stays about as large. The fixed seed gives the same file
        // on each run.
        for (int i = 0; i < (48 << 20) / 4; ++i) {
            const std::uint32_t word = random();
            image.write(reinterpret_cast<const char*>(&word), sizeof word);
        }
    }
    ASSERT_TRUE(document.exportSettingsFile(saved, true));
    // Makes the document differ from the saved one, so that the return to the earlier count shows
    // the file has been taken over.
    document.addComposition(Resolution(1920, 1080));
    ASSERT_NE(document.compositions().size(), withOne);

    // Names the classes of the visible top-level widgets other than the main window, and of all
    // dialogs below the main window, hidden ones included. The list taken before opening is the
    // baseline, so that windows already there are not held against the command.
    const auto windowsOverTheMain = [&] {
        QStringList shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window_.get() && top->isVisible()) shown << top->metaObject()->className();
        for (QDialog* dialog : window_->findChildren<QDialog*>()) shown << dialog->metaObject()->className();
        return shown;
    };
    const QStringList before = windowsOverTheMain();
    // Marks how long the log is now, so that only lines written from here on are counted.
    const auto lines = test::appLines().size();
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(saved.string()))}));
    window_->menus()->openAction()->trigger();
    QStringList seen;
    // The condition also does the watching: each time it is polled it notes any new window, so one
    // that closes again before the end is still caught if it was open during a poll. It is met
    // when the count is back and the import has ended.
    ASSERT_TRUE(test::spinUntil([&] {
        for (const QString& name : windowsOverTheMain())
            if (!before.contains(name) && !seen.contains(name)) seen << name;
        return document.compositions().size() == withOne && !document.importing();
    }, 20s));
    // Watches a little longer, for a window that would appear only after the import.
    test::spinFor(700ms);
    for (const QString& name : windowsOverTheMain())
        if (!before.contains(name) && !seen.contains(name)) seen << name;
    EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(test::appLinesSince(lines, "[Open] Big.kestrin").size(), 1u);

    // Not an archive: the failure is logged, and nothing is shown.
    const fs::path broken = documentsFolder() / "Broken.kestrin";
    // The unnamed stream is destroyed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(broken) << "not a zip archive";
    const auto linesBroken = test::appLines().size();
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(broken.string()))}));
    window_->menus()->openAction()->trigger();
    // The log line is the only sign of the failure, so the case waits for it. A fresh log mark
    // keeps the lines of the first opening out of the search.
    ASSERT_TRUE(test::spinUntil(
        [&] { return !test::appLinesSince(linesBroken, "[Open] failed opening Broken.kestrin because").empty(); }, 10s));
    test::spinFor(700ms);
    for (const QString& name : windowsOverTheMain())
        if (!before.contains(name) && !seen.contains(name)) seen << name;
    EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char(' ')).toStdString();
    // The failed opening must leave the document that was open before as it was.
    EXPECT_EQ(document.compositions().size(), withOne);
    // Takes the large picture out of the document's support directory again.
    fs::remove(document.supportDirectory() / "Portable" / "Images" / "Noise.png");
}

TEST_F(MainWindowTest, AfterFileNewTheSidebarShowsTheSourceAddedToTheNewDocumentListening) {
    coordinator_->start(false);
    ASSERT_TRUE(test::spinUntil([&] { return coordinator_->isModelRunning(AppCoordinator::ModelsRunning::network); }));
    auto* sidebar = window_->mainView()->sidebarColumn()->findChild<MainViewSidebar*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    // Gives the colours of the last row that has a pill, or nothing when no row has one. It speaks
    // for the whole list only while there is a single row, which is why earlier sources are
    // removed before it is used.
    const auto rowColours = [&] {
        std::vector<QColor> colours;
        for (auto* row : sidebar->actionsConnectionsStatus()->items())
            if (auto* pill = row->findChild<ConnectionStatusPill*>()) colours = pill->colors();
        return colours;
    };
    // A list of exactly one green: an additional colour in the pill would not match.
    const std::vector<QColor> listening{ConnectionStatusStyle::green()};
    auto& document = *coordinator_->portableSettings();
    // The operator adds a source to the show (one an earlier case left goes first).
    std::set<QUuid> earlier;
    for (const auto& source : document.actionsConnections()) earlier.insert(source->id());
    document.removeActionsConnections(earlier);
    ASSERT_TRUE(document.addActionsConnection(ActionsConnectionKind::osc));
    ASSERT_TRUE(test::spinUntil([&] { return rowColours() == listening; }));

    // The id of the source in the old show. The new source is of the same kind and looks the same,
    // so this id is what tells its row from one left over from before.
    const QUuid before = document.actionsConnections().front()->info().runningId();
    coordinator_->deviceSettings()->setNeedsSave(false);
    window_->menus()->newAction()->trigger();
    // The new show has none until one is added again.
    ASSERT_TRUE(test::spinUntil([&] { return document.actionsConnections().empty(); }));
    EXPECT_TRUE(test::spinUntil([&] { return sidebar->actionsConnectionsStatus()->items().empty(); }));
    ASSERT_TRUE(document.addActionsConnection(ActionsConnectionKind::osc));
    // The row is the new source's, and it is green because it listens again.
    EXPECT_TRUE(test::spinUntil([&] {
        // All three must hold at once: a single row, an id other than the old one, and the
        // listening colour. A stale row would already be green and would pass without the id.
        const auto items = sidebar->actionsConnectionsStatus()->items();
        return items.size() == 1 && items.front()->runningId() != before && rowColours() == listening;
    })) << "the sidebar shows the new source as not listening";
    auto* summary = sidebar->actionsConnectionsSection()->findChild<ConnectionsStatusIcon*>();
    ASSERT_NE(summary, nullptr);
    // The section's summary says all are listening (the document's green).
    const auto all = document.actionsConnectionsStatusColor();
    ASSERT_TRUE(all.has_value());
    // First a loose check that the document's colour is a green at all, then the icon must carry
    // exactly that colour.
    EXPECT_GT(all->green(), all->red());
    EXPECT_EQ(summary->color(), *all);
}

TEST_F(MainWindowTest, NewWithUnsavedChangesAsksFirst) {
    auto& document = *coordinator_->portableSettings();
    document.addComposition(Resolution(1280, 720));
    const std::size_t before = document.compositions().size();
    coordinator_->deviceSettings()->setNeedsSave(true);
    window_->menus()->newAction()->trigger();
    QMessageBox* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), LocalizedStringResource::plain("COMMON_UNSAVED_SETTINGS_ALERT_TITLE").resolved());
    // Escape is Cancel; Return is Continue, the first button.
    QTest::keyClick(alert, Qt::Key_Escape);
    // Waits long enough for a replacement of the show to happen by mistake before the count is
    // compared.
    test::spinFor(200ms);
    EXPECT_EQ(document.compositions().size(), before);
    // The coordinator must have let go of the first alert too, so that the second New below starts
    // afresh.
    EXPECT_FALSE(coordinator_->alert().has_value());

    window_->menus()->newAction()->trigger();
    alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    // Return presses the default button of a message box, so this is what makes the key below mean
    // Continue.
    EXPECT_EQ(alert->defaultButton(), alert->findChild<QPushButton*>("alertPrimaryButton"));
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(test::spinUntil([&] { return document.compositions().size() != before; }));
}

// The window has neither a close nor a minimise button, and a close the
// desktop sends by a key of its own leaves it open, idle or recording: only
// Quit ends the application.
TEST_F(MainWindowTest, TheWindowCanBeNeitherClosedNorMinimised) {
    const Qt::WindowFlags flags = window_->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the desktop's default buttons would come back";
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    feed();
    // Goes through the same checks twice, first idle and then with a recording running, which the
    // second pass starts itself.
    for (const bool recording : {false, true}) {
        if (recording) {
            startWithSpaceBar();
            ASSERT_TRUE(test::spinUntil(
                [&] { return coordinator_->isServiceRunning(AppCoordinator::ServicesRunning::recording); }));
        }
        // Tries both ways a close can come. A close event starts out accepted, so finding it not
        // accepted shows that the window refused it; QWidget::close gives the same refusal as its
        // result.
        QCloseEvent close;
        QApplication::sendEvent(window_.get(), &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_FALSE(window_->close());
        test::spinFor(200ms);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(terminations_, 0);
        EXPECT_FALSE(coordinator_->alert().has_value()) << "closing is no quit request";
    }
    EXPECT_EQ(model().recordButtonState(), RecordButtonState::started);
}

// The window sets no size of its own: it opens at the size its content
// asks for, within the screen.
TEST_F(MainWindowTest, TheWindowOpensAtTheSizeOfItsContent) {
    // A window of its own that is never shown, so its size is the one given at construction and no
    // window manager has changed it.
    MainWindow fresh(*coordinator_, *scene_, *commands_);
    const QRect available = fresh.screen()->availableGeometry();
    const QSize content = fresh.sizeHint();
    ASSERT_TRUE(content.isValid());
    const QSize room = available.size() - QSize(WindowPlacement::frameMargin, WindowPlacement::frameMargin);
    // boundedTo takes the smaller value in each direction and expandedTo the larger, so the
    // minimum size wins over the room on the screen. A content of 1500 by 700 in a room of 1300 by
    // 740, with a minimum of 800 by 500, gives 1300 by 700.
    EXPECT_EQ(fresh.size(), content.boundedTo(room).expandedTo(fresh.minimumSizeHint()));
    EXPECT_NE(fresh.size(), QSize(1280, 720));
}

// The menu bar: the desktop's File, View and Help menus and exactly three of
// the application's own, Support, Arrange and Actions; About and the update
// check sit in Help after the questions page.
TEST_F(MainWindowTest, TheMenuBarHoldsExactlyThreeMenusOfTheApplicationsOwn) {
    // Collects object names, which do not change with the language, in the order of the bar. The
    // comparison is of whole lists, so a missing, additional or moved menu fails.
    std::vector<std::string> titles;
    for (QAction* menu : window_->menuBar()->actions()) {
        if (menu->menu()) titles.push_back(menu->menu()->objectName().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"fileMenu", "supportMenu", "arrangeMenu", "actionsMenu", "viewMenu",
                                                "helpMenu"}));
    // Gives an empty title for a missing menu, so that a wrong name ends in a failed comparison
    // and not in a null pointer.
    const auto titleOf = [&](const char* name) {
        auto* menu = window_->menuBar()->findChild<QMenu*>(name);
        return menu ? menu->title() : QString();
    };
    EXPECT_EQ(titleOf("supportMenu"), localized("COMMANDS_MENU_SUPPORT_BUTTON_TITLE"));
    EXPECT_EQ(titleOf("arrangeMenu"), localized("COMMANDS_MENU_ARRANGE_BUTTON_TITLE"));
    EXPECT_EQ(titleOf("actionsMenu"), localized("COMMANDS_MENU_ACTIONS_BUTTON_TITLE"));
    auto* help = window_->menuBar()->findChild<QMenu*>("helpMenu");
    ASSERT_NE(help, nullptr);
    std::vector<std::string> items;
    for (QAction* item : help->actions()) {
        if (!item->isSeparator()) items.push_back(item->objectName().toStdString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"helpAction", "aboutAction", "checkForUpdatesAction"}));
    auto* support = window_->menuBar()->findChild<QMenu*>("supportMenu");
    ASSERT_NE(support, nullptr);
    for (QAction* item : support->actions()) {
        EXPECT_NE(item->objectName(), QStringLiteral("aboutAction"));
        EXPECT_NE(item->objectName(), QStringLiteral("checkForUpdatesAction"));
    }
    window_->aboutAction()->trigger();
    ASSERT_NE(window_->aboutWindow(), nullptr);
    EXPECT_TRUE(window_->aboutWindow()->isVisible());
    // Asked for again while open, the same window comes forward.
    QPointer<QWidget> about = window_->aboutWindow();
    window_->activateWindow();
    // The main window must be in front first, or the check that About comes forward would hold
    // without anything having happened.
    ASSERT_TRUE(test::spinUntil([&] { return QApplication::activeWindow() == window_.get(); }));
    window_->aboutAction()->trigger();
    EXPECT_EQ(window_->aboutWindow(), about.data());
    EXPECT_TRUE(test::spinUntil([&] { return QApplication::activeWindow() == about.data(); }));
}

// The first show logs the show's launch report under its name and posts
// the launch event, once.
TEST_F(MainWindowTest, TheFirstShowReportsTheShowByNameAndPostsTheLaunchOnce) {
    // The launch reports of the windows the cases before made may have used
    // up the burst of system lines; the log takes 20 more each second.
    test::spinFor(1500ms);
    Recording recording = coordinator_->portableSettings()->recording();
    recording.showName = QStringLiteral("Gala Night");
    coordinator_->portableSettings()->setRecording(recording);
    const std::size_t before = test::appLines().size();
    // Counts the launch events in the store as it is at the time of the call, so it can be polled
    // and compared with an earlier count.
    const auto launches = [&] {
        return std::count_if(coordinator_->eventStore()->events().begin(), coordinator_->eventStore()->events().end(),
                             [](const AppEvent& e) { return e.message.key == "EVENT_MESSAGE_SYSTEM_LAUNCH"; });
    };
    // The fixture's window posted its own launch when it showed; it is in
    // before the count this window's show is measured from.
    ASSERT_TRUE(test::spinUntil([&] { return launches() >= 1; }));
    const auto already = launches();
    MainWindow again(*coordinator_, *scene_, *commands_);
    // Shown, hidden and shown again: the second show must add neither a log line nor an event.
    again.show();
    again.hide();
    again.show();
    EXPECT_EQ(test::appLinesSince(before, "Loaded settings named: Gala Night").size(), 1u);
    ASSERT_TRUE(test::spinUntil([&] { return launches() == already + 1; }));
    // After the expected event has arrived, waits a moment longer to catch a second one coming
    // late.
    test::spinFor(50ms);
    EXPECT_EQ(launches(), already + 1);
}

// The layout is written when the application goes to the background, and
// only then: becoming inactive or active again writes nothing.
TEST_F(MainWindowTest, GoingToTheBackgroundAloneWritesTheNavigationState) {
    const fs::path file = folder() / "DeviceNavigation.dat";
    // Removes whatever is there, so that finding the file later means it was written during this
    // case. It is no error if there is none.
    fs::remove(file);
    // Changes one value, so that the text checked at the end has a recognisable entry.
    scene_->setIsMainViewSidebarAudioSectionExpanded(true);
    // The desktop's notices of the application's state.
    for (const auto state : {Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationInactive}) {
        // Emits the application's own signal by hand, as a real change of state depends on the
        // desktop. The file is looked for straight after each one.
        Q_EMIT qGuiApp->applicationStateChanged(state);
        EXPECT_FALSE(fs::exists(file)) << "state " << int(state);
    }
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    // Checked without running the event loop: the state must be on disk by the time the signal
    // returns, since an application in the background may get no further turn.
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    // The additional parentheses around the first iterator keep the compiler from reading this
    // line as the declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for the exact text, with no space after the colon, so it also depends on the
    // compact form in which the state is written.
    EXPECT_NE(written.find("\"isMainViewSidebarAudioSectionExpanded\":true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"isMainViewInspectorPresented\":false"), std::string::npos) << written;
}

TEST_F(MainWindowTest, NavigationStateComesBackWhenTheWindowFirstShows) {
    scene_->setIsMainViewInspectorPresented(true);
    scene_->setIsMainViewSidebarAudioSectionExpanded(true);
    scene_->saveNavigationState();
    // A second scene on the file just saved, as the next launch would have it. Neither making it
    // nor making its window may apply the state; the check between construction and show tells the
    // two moments apart.
    SceneViewModel next(folder() / "DeviceNavigation.dat", nullptr);
    MainWindow again(*coordinator_, next, *commands_);
    EXPECT_FALSE(next.isMainViewInspectorPresented());
    again.show();
    EXPECT_TRUE(next.isMainViewInspectorPresented());
    EXPECT_TRUE(next.isMainViewSidebarAudioSectionExpanded());
    EXPECT_TRUE(again.mainView()->inspectorColumn()->isVisible());
}

TEST_F(MainWindowTest, DeletingTheActiveCompositionActivatesItsSuccessorOnce) {
    auto& document = *coordinator_->portableSettings();
    const Resolution size(1920, 1080);
    const QUuid first = document.addComposition(size);
    const QUuid second = document.addComposition(size);
    // Makes the second composition the default for the size both share, so it is the one to follow
    // when the first is removed.
    document.setDefaultComposition(size, *document.composition(second));
    document.activateComposition(first, CompositionChangeReason::userSelection);
    // Lets the effects of the set-up pass, so that they are not counted with the first step.
    test::spinFor(100ms);
    int switches = 0;
    QObject::connect(&document, &PortableSettings::activeCompositionIdChanged, [&] { ++switches; });
    auto& events = *coordinator_->eventStore();
    // Picks out the keys of the composition events, so that events of other categories cannot
    // disturb the comparison.
    const auto compositionEvents = [&] {
        std::vector<std::string> keys;
        for (const auto& event : events.events())
            if (event.category == AppEventCategory::composition) keys.push_back(event.message.key);
        return keys;
    };
    struct Step {
        const char* name;
        QUuid removed;
        QUuid activeAfter;
        const char* eventKey;
    };
    // The steps build on each other and must stay in this order. Removing the first composition
    // makes the second active; removing that one then leaves no default for the size, and the
    // placeholder id stands for no active composition.
    const std::vector<Step> steps{
        {"the default of its size follows", first, second, "EVENT_MESSAGE_COMPOSITION_ACTIVATED"},
        {"no default of its size is left: none", second, PortableSettings::placeholderCompositionId(),
         "EVENT_MESSAGE_COMPOSITION_DEACTIVATED"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        switches = 0;
        events.clear();
        document.removeCompositions({step.removed});
        test::spinFor(200ms);
        EXPECT_EQ(document.activeCompositionId(), step.activeAfter);
        // Exactly one change of the id: going by way of the placeholder to the successor would
        // count two.
        EXPECT_EQ(switches, 1);
        EXPECT_EQ(compositionEvents(), std::vector<std::string>{step.eventKey});
    }
}

// Opens the widgets page in a window 1280 wide and measures the controls against the visible
// column, for one kind of widget and for all widgets selected together. What is cut is collected
// by name, so a failure tells which control is too wide.
TEST_F(MainWindowTest, TheWidgetInspectorFitsAWindow1280PixelsWide) {
    window_->resize(1280, 800);
    auto& document = *coordinator_->portableSettings();
    auto composition = document.composition(document.addComposition(Resolution(1280, 720)));
    document.activateComposition(composition->id(), CompositionChangeReason::userSelection);
    scene_->setIsLayoutVisible(true);
    scene_->setIsMainViewInspectorPresented(true);
    scene_->setMainViewInspectorPage(MainInspectorPage::widgets);
    struct Case {
        const char* name;
        std::function<bool(const Widget&)> selected;
    };
    const std::vector<Case> cases{
        {"the Eos cue widget", [](const Widget& w) { return w.kind() == WidgetKind::eosCue; }},
        {"every widget, values mixed", [](const Widget&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<QUuid> ids;
        for (const auto& widget : composition->widgets())
            if (c.selected(*widget)) ids.insert(widget->id());
        scene_->setSelectedLayoutWidgetIds(ids);
        test::spinFor(100ms);
        auto* editor = window_->mainView()->findChild<SettingsWidgetsDetailEditor*>();
        ASSERT_NE(editor, nullptr);
        // A scroll area keeps its content inside a viewport, so the editor's parent is the
        // viewport and the parent of that is the scroll area. A null here means the editor is no
        // longer placed directly in one.
        auto* page = qobject_cast<QScrollArea*>(editor->parentWidget()->parentWidget());
        ASSERT_NE(page, nullptr);
        // Every control lies inside the column, none cut at its edge; a
        // loaded machine may take a few passes of the loop to lay it out.
        const auto cut = [&] {
            const QRect shown = page->viewport()->rect();
            std::vector<std::string> names;
            if (editor->width() > shown.width()) names.push_back("the editor");
            for (auto* control : editor->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(editor) || control->size().isEmpty()) continue;
                // Translates the control into the coordinates of the viewport, so that both
                // rectangles can be compared. Left and right edges alone are checked, because the
                // page may scroll up and down.
                const QRect at(control->mapTo(page->viewport(), QPoint(0, 0)), control->size());
                if (at.left() < shown.left() || at.right() > shown.right())
                    names.push_back(std::string(control->metaObject()->className()) + " " + control->objectName().toStdString());
            }
            return names;
        };
        // Up to 50 passes of 100 ms, 5 seconds at most, ending as soon as nothing is cut. The list
        // is then made once more for the final check.
        for (int pass = 0; pass < 50 && !cut().empty(); ++pass) test::spinFor(100ms);
        EXPECT_EQ(cut(), std::vector<std::string>{});
    }
}

TEST_F(MainWindowTest, TheActiveWindowMakesThePreviewTheActiveDisplay) {
    EXPECT_EQ(coordinator_->activeDisplay(), AppCoordinator::Display::preview);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The display was the preview, the window's own, so losing the front takes it back to none.
    EXPECT_FALSE(coordinator_->activeDisplay().has_value());
    // Another display in front is left alone when the window goes inactive.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Stands for another part of the application having claimed the display. The window may take
    // back only its own preview, so this value must survive the window going inactive.
    coordinator_->setActiveDisplay(AppCoordinator::Display::settings);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(coordinator_->activeDisplay(), AppCoordinator::Display::settings);
}

// Goes through Quit three times: by its keys with nothing running, from the menu while recording
// and cancelled, and again while recording and confirmed. The hook only counts, so the case can go
// on after each one.
TEST_F(MainWindowTest, QuitInTheFileMenuAndItsKeysFollowTheQuitRules) {
    QAction* quit = window_->menus()->quitAction();
    ASSERT_NE(quit, nullptr);
    auto* file = window_->menuBar()->findChild<QMenu*>("fileMenu");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().back(), quit) << "Quit closes the File menu";
    EXPECT_FALSE(quit->shortcut().isEmpty());
    // Qt has no standard Quit keys on some desktops. The action must have keys of its own there,
    // which is why the check above for an empty shortcut stands outside this condition.
    if (!QKeySequence(QKeySequence::Quit).isEmpty()) {
        EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    // Nothing running: the keys quit at once.
    QTest::keySequence(window_.get(), quit->shortcut());
    EXPECT_TRUE(test::spinUntil([&] { return terminations_ == 1; }));

    // While recording Quit asks; cancel keeps the recording.
    feed();
    startWithSpaceBar();
    // Waits for the coordinator's own view of the recording as well as the button's, as it is the
    // coordinator that is asked whether to terminate.
    ASSERT_TRUE(test::spinUntil(
        [&] { return coordinator_->isServiceRunning(AppCoordinator::ServicesRunning::recording); }));
    quit->trigger();
    QMessageBox* alert = waitForAlert();
    ASSERT_NE(alert, nullptr) << "quitting while recording must ask";
    EXPECT_EQ(alert->text(), LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE").resolved());
    press(alert, "alertCancelButton");
    ASSERT_TRUE(test::spinUntil([&] { return window_->alertBox() == nullptr; }));
    EXPECT_EQ(model().recordButtonState(), RecordButtonState::started);
    // Still the one from the keys: the cancelled quit has added nothing.
    EXPECT_EQ(terminations_, 1);

    // Continue: the movie is finished, then the application ends.
    quit->trigger();
    alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    press(alert, "alertPrimaryButton");
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    // The count stood at 1 from the first quit, so anything above it comes from this one.
    EXPECT_TRUE(test::spinUntil([&] { return terminations_ > 1; }));
}

TEST_F(MainWindowTest, ClosingTheInspectorTakesTheKeyboardFocusFromWhereverItIs) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    scene_->setIsMainViewInspectorPresented(true);
    // A control outside the inspector: the composition picker in the toolbar.
    auto* picker = window_->mainView()->findChild<QToolBar*>("mainToolBar")->findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    picker->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    scene_->setIsMainViewInspectorPresented(false);
    EXPECT_FALSE(picker->hasFocus());
    // No widget of the application holds the focus now; it was dropped and not passed on to a
    // neighbour.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// The toolbar's groups stand apart by fixed spaces; nothing stretches.
TEST_F(MainWindowTest, TheToolbarGroupsAreSeparatedByFixedSpaces) {
    auto* toolBar = window_->mainView()->findChild<QToolBar*>("mainToolBar");
    ASSERT_NE(toolBar, nullptr);
    int spaces = 0;
    for (QAction* action : toolBar->actions()) {
        QWidget* item = toolBar->widgetForAction(action);
        ASSERT_NE(item, nullptr);
        // The layout item is made here only to read the size policy of the widget as a layout
        // would. It does not own the widget, so destroying it leaves the toolbar intact.
        EXPECT_FALSE(QWidgetItem(item).expandingDirections() & Qt::Horizontal) << item->metaObject()->className();
        // A fixed space is recognised as a bare QWidget, not a subclass, whose minimum and maximum
        // width are equal. Comparing the meta-objects leaves out buttons and pickers that happen
        // to have a fixed width.
        if (item->metaObject() == &QWidget::staticMetaObject && item->minimumWidth() == item->maximumWidth()) ++spaces;
    }
    EXPECT_EQ(spaces, 3);
}

TEST_F(MainWindowTest, TheSidebarLetsGoOfTheKeyboardFocusASecondAfterAClick) {
    auto* sidebar = window_->mainView()->sidebarColumn()->findChild<QWidget*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    // Runs twice, so that a release that worked only for the first click would be found.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer clock;
        // Started before the click, so the measured time is never shorter than the time the
        // sidebar had the focus.
        clock.start();
        QTest::mouseClick(sidebar, Qt::LeftButton, {}, QPoint(sidebar->width() / 2, sidebar->height() - 4));
        ASSERT_TRUE(sidebar->hasFocus()) << "a click gives the sidebar the focus";
        ASSERT_TRUE(test::spinUntil([&] { return !sidebar->hasFocus(); }, 5000ms));
        // The 50 ms allow for a timer that fires a little early. A release at once, or long before
        // its time, still fails.
        EXPECT_GE(clock.elapsed(), MainView::sidebarFocusReleaseMs - 50);
    }
}

TEST_F(MainWindowTest, CaptureChangesCoverThePictureAndEndFadingOut) {
    auto* view = window_->mainView();
    auto* cover = view->cameraChanges();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    // The picture lies inside the editing canvas; the cover spans the canvas.
    EXPECT_EQ(cover->parentWidget(), view->canvas()->parentWidget());
    // The two geometries can be compared directly because both widgets have the same parent,
    // checked just before.
    EXPECT_EQ(cover->geometry(), view->canvas()->geometry()) << "over the whole picture";
    feed();
    ASSERT_TRUE(test::spinUntil(
        [&] { return view->previewArea()->choice().content != CameraViewContainer::Content::loading; }));
    // A point 12 pixels inside the corner of the preview, in the coordinates of the window, since
    // the whole window is grabbed for the colour.
    const QPoint corner = view->previewArea()->mapTo(window_.get(), QPoint(12, 12));
    const auto colourAtCorner = [&] { return window_->grab().toImage().pixelColor(corner); };
    // The picture must not be black here already, or the check for the black cover would prove
    // nothing.
    ASSERT_NE(colourAtCorner(), QColor(Qt::black)) << "the screen under the cover";

    model().view().setVideoChangesInProgress(true);
    EXPECT_TRUE(cover->changesInProgress());
    // Read without waiting: the cover comes at once and only its going is a fade, for which the
    // last check allows time.
    EXPECT_EQ(colourAtCorner(), QColor(Qt::black));
    screenshot("capture-changes");
    model().view().setVideoChangesInProgress(false);
    EXPECT_TRUE(test::spinUntil([&] { return colourAtCorner() != QColor(Qt::black); }, 5000ms)) << "the cover fades";
}

// A replacement for the system's answers about camera and microphone, with public fields a case
// can change while it runs. As it starts, both are authorized, there is a microphone, and there is
// no camera.
class SwitchableAccess : public MediaAccess {
public:
    int video = MediaAccess::authorized;
    int audio = MediaAccess::authorized;
    bool camera = false;
    bool microphone = true;
    int authorizationStatus(Media media) override { return media == Media::video ? video : audio; }
    // Answers before it returns, and grants exactly what the fields already say, so a case has no
    // dialog to wait for.
    void requestAccess(Media media, std::function<void(bool)> answer) override {
        answer(authorizationStatus(media) == authorized);
    }
    Look look(Media media) override {
        // This local hides the field of the same name for the rest of the function. The status
        // still comes from the fields, because authorizationStatus reads them itself.
        const bool video = media == Media::video;
        return {authorizationStatus(media), video ? QStringLiteral("No camera: there is no /dev/video device.") : QString(),
                video ? camera : microphone};
    }
};

// Nothing refused but no camera at all: the models run, and the capture
// section holds the device summary alone, with no notice under it; a refused
// microphone brings the permissions page.
TEST_F(MainWindowTest, ADoubleClickOnASidebarRowOpensTheSettingsWindowOnThatRow) {
    coordinator_->start(false);
    ASSERT_TRUE(test::spinUntil([&] { return coordinator_->isModelRunning(AppCoordinator::ModelsRunning::network); }));
    auto& document = *coordinator_->portableSettings();
    // Clears out sources from earlier, so that the first row and the first connection used below
    // are the ones this case adds.
    std::set<QUuid> earlier;
    for (const auto& source : document.actionsConnections()) earlier.insert(source->id());
    document.removeActionsConnections(earlier);
    ASSERT_TRUE(document.addActionsConnection(ActionsConnectionKind::osc));
    const auto connection = document.addConnection(ConnectionKind::customOSC);
    ASSERT_NE(connection, nullptr);
    auto* sidebar = window_->findChild<MainViewSidebar*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    // Delivers the waiting layout requests of all widgets now, so that the new rows have their
    // place before they are looked for and clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    ConnectionStatusItem* connectionRow = nullptr;
    for (auto* row : sidebar->connectionsStatus()->items())
        if (row->elementId() == connection->id()) connectionRow = row;
    ASSERT_NE(connectionRow, nullptr);
    ASSERT_TRUE(test::spinUntil([&] {
        return connectionRow->isVisible() && sidebar->actionsConnectionsStatus()->items().front()->isVisible();
    }));
    // One click selects nothing and opens nothing.
    QTest::mouseClick(connectionRow, Qt::LeftButton);
    // Comes before the double click, while no settings window has been made yet, so a single click
    // that opened one would be seen.
    EXPECT_EQ(window_->settingsWindow(), nullptr);
    QTest::mouseDClick(connectionRow, Qt::LeftButton);
    ASSERT_NE(window_->settingsWindow(), nullptr) << "the double click opens no settings window";
    EXPECT_TRUE(window_->settingsWindow()->isVisible());
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_EQ(scene_->settingsConnectionsItems(),
              (std::set<SettingsConnectionsItem>{SettingsConnectionsItem::connection(connection->id())}));

    // Hidden again, so that finding it visible after the next double click is due to that click.
    window_->settingsWindow()->hide();
    auto* sourceRow = sidebar->actionsConnectionsStatus()->items().front();
    QTest::mouseDClick(sourceRow, Qt::LeftButton);
    EXPECT_TRUE(window_->settingsWindow()->isVisible()) << "the actions row opens no settings window";
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::actions);
    EXPECT_EQ(scene_->settingsActionsItems(), (std::set<SettingsActionsItem>{SettingsActionsItem::connection(
                                                  document.actionsConnections().front()->id())}));
    // The show goes back as it was for the cases after this one.
    document.removeConnections({connection->id()});
    document.removeActionsConnections({document.actionsConnections().front()->id()});
}

TEST_F(MainWindowTest, TheCaptureSectionHoldsTheDeviceSummaryAloneWhenACameraIsMissing) {
    // Shared with the permissions model, so the case can change an answer later and have the model
    // read it again.
    auto access = std::make_shared<SwitchableAccess>();
    coordinator_->setPermissionsModel(std::make_unique<PermissionsModel>(access));
    // A window of its own, made after the permissions model was replaced; the fixture's window was
    // built before that.
    MainWindow window(*coordinator_, *scene_, *commands_);
    window.show();
    coordinator_->start(false);
    EXPECT_TRUE(test::spinUntil([&] { return coordinator_->isModelRunning(AppCoordinator::ModelsRunning::network); }))
        << "no camera holds nothing back";
    EXPECT_FALSE(window.mainView()->isShowingOnboarding());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto* sidebar = window.findChild<MainViewSidebar*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    // The cast gives null when the content is another widget, even one that holds the summary
    // inside it.
    EXPECT_NE(qobject_cast<CaptureActiveDeviceSummary*>(sidebar->captureSection()->content()), nullptr)
        << "the content is the summary itself";
    // Nothing in the sidebar speaks of the missing camera.
    for (auto* label : sidebar->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        EXPECT_FALSE(label->text().contains(QStringLiteral("/dev/video"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("No camera"), Qt::CaseInsensitive))
            << label->text().toStdString();
    }

    access->audio = MediaAccess::denied;
    // The changed field is noticed only when the model asks again. The onboarding is expected as
    // soon as this call returns, with no turn of the event loop between.
    coordinator_->permissionsModel()->refreshPermissions();
    EXPECT_TRUE(window.mainView()->isShowingOnboarding());
    EXPECT_EQ(window.mainView()->onboarding()->progress(), OnboardingHome::OnboardingProgress::permissions);
}

TEST_F(MainWindowTest, TheWindowCarriesKestrinsOwnIcon) {
    // Checked first, because a missing resource would leave the icon to compare with empty, and
    // the failure further down would point the wrong way.
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/icons/kestrin.svg"))) << "the icon is built in";
    const QImage drawn = window_->windowIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(drawn.isNull());
    const QImage own = QIcon(QStringLiteral(":/icons/kestrin.svg")).pixmap(64, 64).toImage();
    // Both are brought to one format, so that the comparison is about the pixels and not about how
    // each picture is stored.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), own.convertToFormat(QImage::Format_ARGB32))
        << "not Qt's generic icon";
}

// The help page is on the product's web host; a host that makes no
// address leaves the Help menu out.
TEST(MainMenusSupport, TheHelpItemOpensTheQuestionsPageOfTheWebHost) {
    EXPECT_EQ(MainMenus::helpURL("kestrinhq.app").toString().toStdString(), "https://kestrinhq.app/kestrin-faq");
    EXPECT_FALSE(MainMenus::helpURL("").isValid());
    // A space and a slash cannot be part of a host name, so no address may be made from this.
    EXPECT_FALSE(MainMenus::helpURL("no host/with path").isValid());
    for (const QString& host : {QStringLiteral("example.org"), QString()}) {
        QMenuBar bar;
        ScriptedFilePicker picker;
        AppCoordinator coordinator;
        SettingsDocumentCommands commands(coordinator, picker);
        MainMenus::Support support;
        support.webHost = host;
        MainMenus menus(bar, commands, nullptr, support);
        auto* menu = bar.findChild<QMenu*>("helpMenu");
        // The Help menu stays for the application's About, without the link.
        ASSERT_NE(menu, nullptr);
        if (host.isEmpty()) {
            EXPECT_TRUE(menu->actions().isEmpty());
            // With no host there is no item, so the accessor is null; code that uses it has to
            // allow for that.
            EXPECT_EQ(menus.helpAction(), nullptr);
            continue;
        }
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front(), menus.helpAction());
        EXPECT_TRUE(menus.helpAction()->isEnabled());
        EXPECT_EQ(menus.helpAction()->text(), localized("COMMANDS_MENU_EXTERNAL_HELP_BUTTON_TITLE"));
    }
}

// Without a program to open it, the Help item says where the page is, in
// the window and in the log, instead of doing nothing.
TEST(MainMenusSupport, AHelpPageNoProgramOpensIsNamedOnScreenAndInTheLog) {
    QMainWindow window;
    ScriptedFilePicker picker;
    AppCoordinator coordinator;
    SettingsDocumentCommands commands(coordinator, picker);
    std::vector<QUrl> asked;
    for (const bool opens : {true, false}) {
        MainMenus::Support support;
        support.webHost = QStringLiteral("example.org");
        // Stands in for the desktop's way of opening links: it notes the address and reports
        // success or failure as the pass demands. The flag is captured by value, since it belongs
        // to the loop.
        support.openUrl = [&asked, opens](const QUrl& url) {
            asked.push_back(url);
            return opens;
        };
        MainMenus menus(*window.menuBar(), commands, nullptr, support);
        const auto before = test::appLines().size();
        menus.helpAction()->trigger();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().toString(), QStringLiteral("https://example.org/kestrin-faq"));
        auto* box = window.findChild<QMessageBox*>("linkNotOpenedAlert");
        // The successful pass comes first in the loop, so no alert from the failing one can be
        // lying about when this is checked.
        if (opens) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().contains(QStringLiteral("https://example.org/kestrin-faq"))) << box->text().toStdString();
        // One line and no more, counted from the mark taken before the trigger.
        EXPECT_EQ(test::appLinesSince(before, "No program could open https://example.org/kestrin-faq").size(), 1u);
        box->close();
    }
}

// Every item that has a symbol shows it from the application's table (a
// theme name the theme lacks would leave the item without one); Settings and
// Quit are plain items.
TEST(MainMenusSupport, EveryItemShowsItsSymbol) {
    QMenuBar bar;
    ScriptedFilePicker picker;
    AppCoordinator coordinator;
    SettingsDocumentCommands commands(coordinator, picker);
    MainMenus::Support support;
    support.emailAddress = QStringLiteral("help@example.org");
    support.webHost = QStringLiteral("example.org");
    MainMenus menus(bar, commands, nullptr, support);
    const struct {
        QAction* action;
        AppSymbol symbol;
    } cases[] = {
        {menus.newAction(), AppSymbol::commonNew},       {menus.openAction(), AppSymbol::commonOpen},
        {menus.saveAction(), AppSymbol::commonSave},     {menus.saveAsAction(), AppSymbol::commonSaveAs},
        {menus.exportLogsAction(), AppSymbol::exportLogs}, {menus.contactAction(), AppSymbol::contact},
        {menus.helpAction(), AppSymbol::help},
    };
    for (const auto& c : cases) {
        // Comes before the trace on the next line, which already reads the action's name.
        ASSERT_NE(c.action, nullptr);
        SCOPED_TRACE(c.action->objectName().toStdString());
        ASSERT_FALSE(c.action->icon().isNull());
        // Draws the item's icon and the symbol from the table at the same size and in the same
        // format, so that equal pictures mean the item took the right entry.
        const QImage shown = c.action->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage symbol =
            ConnectionStatusStyle::symbol(c.symbol, bar.palette().color(QPalette::WindowText), QSize(16, 16))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, symbol);
    }
    EXPECT_STREQ(systemName(AppSymbol::help), "lightbulb");
    for (QAction* plain : {menus.settingsAction(), menus.quitAction()}) {
        EXPECT_TRUE(plain->icon().isNull()) << plain->objectName().toStdString();
    }
}

// Any address makes a link, percent-encoded so that it stays one address;
// only no address (or one that cannot be encoded) leaves the address as text.
// A window made as the program makes it writes to the maker's support address
// unless another is set: Contact is the item that opens a message, not a
// blank row.
TEST_F(MainWindowTest, TheSupportMenuOffersContactToTheMakersSupportAddress) {
    auto* menu = window_->menuBar()->findChild<QMenu*>("supportMenu");
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // Exactly two, so the last item can be taken as the contact. An additional item in this menu
    // needs this case changed as well.
    ASSERT_EQ(items.size(), 2) << "Export Logs, then Contact";
    QAction* contact = items.back();
    ASSERT_EQ(contact, window_->menus()->contactAction()) << "the contact item is plain text: " << contact->text().toStdString();
    EXPECT_EQ(contact->text(), localized("COMMANDS_MENU_CONTACT_BUTTON_TITLE"));
    EXPECT_TRUE(contact->isEnabled());
    // Reads the address from a default-made Support, the same default a window uses when nothing
    // else is set. The spaces of the subject have to be written as %20.
    EXPECT_EQ(MainMenus::supportEmailMessageURL(MainMenus::Support{}.emailAddress).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:support@kestrinhq.app?subject=Kestrin%20Support%20Request"));
}

// Checks each address twice: once for the bare link, and once through a menu built with it. With a
// link the item is triggered and the opened address compared; without one the item must be
// disabled text that opens nothing.
TEST(MainMenusSupport, ContactLinksAnyAddressPercentEncoded) {
    const struct {
        QString address;
        const char* link; // none: the address is shown as text
    } cases[] = {
        {QStringLiteral("help@example.org"), "mailto:help@example.org"},
        {QStringLiteral("write to help@example.org"), "mailto:write%20to%20help@example.org"},
        {QStringLiteral("write to us & co"), "mailto:write%20to%20us%20%26%20co"},
        {QStringLiteral("help@example.org?cc=x@y.z"), "mailto:help@example.org%3Fcc%3Dx@y.z"},
        {QStringLiteral("h\u00e9lp@example.org"), "mailto:h%C3%A9lp@example.org"},
        {QString(), nullptr},
        {QString(QChar(0xd800)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // An address that makes no link gives an empty URL, hence the empty string as the expected
        // text. In the question mark example, ? and = turn into %3F and %3D, so the cc stays part
        // of the address and does not become a field of the message. The single surrogate 0xd800
        // has no valid encoding and gives no link.
        EXPECT_EQ(MainMenus::supportEmailURL(c.address).toString(QUrl::FullyEncoded).toStdString(),
                  c.link ? c.link : "");
        QMenuBar bar;
        ScriptedFilePicker picker;
        AppCoordinator coordinator;
        SettingsDocumentCommands commands(coordinator, picker);
        MainMenus::Support support;
        support.emailAddress = c.address;
        std::vector<QUrl> opened;
        // The comma operator notes the address and then returns true, which tells the menu that a
        // program has opened it.
        support.openUrl = [&](const QUrl& url) { return opened.push_back(url), true; };
        MainMenus menus(bar, commands, nullptr, support);
        auto* menu = bar.findChild<QMenu*>("supportMenu");
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 2) << "Export Logs, then Contact";
        QAction* contact = items.back();
        if (c.link) {
            EXPECT_EQ(contact, menus.contactAction());
            EXPECT_EQ(contact->text(), LocalizedStringResource::plain("COMMANDS_MENU_CONTACT_BUTTON_TITLE").resolved());
            EXPECT_TRUE(contact->isEnabled());
            contact->trigger();
            ASSERT_EQ(opened.size(), 1u);
            // The menu adds the subject to the bare link from the table, so the expected text is
            // put together from the two.
            EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded).toStdString(),
                      std::string(c.link) + "?subject=Kestrin%20Support%20Request");
            continue;
        }
        EXPECT_EQ(menus.contactAction(), nullptr);
        EXPECT_EQ(contact->objectName(), QStringLiteral("contactAddressItem"));
        EXPECT_FALSE(contact->isEnabled()) << "plain text, not a button";
        EXPECT_TRUE(contact->icon().isNull());
        // Triggered from code, which no click could do to a disabled item; even then nothing may
        // be opened.
        contact->trigger();
        EXPECT_TRUE(opened.empty());
    }
}

} // namespace
} // namespace kestrin
