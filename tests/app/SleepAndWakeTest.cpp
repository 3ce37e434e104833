// Sleep and wake, the recording's inhibitor and the display-sleep hold,
// against dbusmock's logind and a screen saver stand-in on a private bus.
#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/capture/AVFModel.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/Logind.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/SyntheticCamera.h"

#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/LogLines.h"
#include "support/LogindMock.h"
#include "support/RecordingControlDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <brellow/CaptureSession.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sleep_and_wake_test {
namespace {

using test::spinFor;
using test::spinUntil;
using Model = AppCoordinator::ModelsRunning;

using test::GrantedAccess;

// Fixture for the tests that use the recording double. Each test gets a mocked login manager and
// screen saver on one bus, with a coordinator wired to both. The coordinator receives plain
// pointers to the settings, the manager and the screen saver. These must therefore outlive it, so
// they are declared before it.
class SleepAndWakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logind.isRunning()) << "python3-dbusmock's logind did not start";
        screenSaverMock = test::DBusMock::startObject(logind.bus(), ScreenSaverInhibitor::service,
                                                      ScreenSaverInhibitor::path, ScreenSaverInhibitor::interface);
        ASSERT_TRUE(screenSaverMock);
        // The signatures are D-Bus type codes: two strings in, one unsigned 32-bit number out. The
        // fixed answer 42 is the identifier the tests expect in assertionID() and as the argument
        // of UnInhibit.
        ASSERT_TRUE(screenSaverMock->addMethod(ScreenSaverInhibitor::interface, "Inhibit", "ss", "u", "ret = 42"));
        ASSERT_TRUE(screenSaverMock->addMethod(ScreenSaverInhibitor::interface, "UnInhibit", "u", "", ""));

        manager = std::make_unique<Logind>(logind.client());
        screenSaver = std::make_unique<ScreenSaverInhibitor>(logind.client(), "Kestrin");
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        auto control = std::make_unique<test::RecordingControlDouble>(*coordinator);
        // The plain pointer is taken before the move, because afterwards control is empty and the
        // coordinator owns the double. It must not be used once the coordinator is reset.
        recording = control.get();
        coordinator->setRecordingControl(std::move(control));
        AppCoordinator::ApplicationHooks hooks;
        // The lambda reads the field at each call, so a test can change the answer by setting
        // keepAwake. Setting the field notifies nobody; the tests call
        // updateDisplaySleepAssertion() to have it looked at again.
        hooks.preventSleepAlways = [this] { return keepAwake; };
        coordinator->setApplicationHooks(std::move(hooks));
        coordinator->setDeviceSettings(&settings);
        coordinator->portableSettings()->setSaveHandler([this] { ++documentSaves; });
        coordinator->networkModel()->setTiming({std::chrono::milliseconds(600), std::chrono::milliseconds(5000)});
        coordinator->setPowerServices({manager.get(), screenSaver.get()});
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, and then the
        // coordinator may not exist yet.
        if (coordinator) coordinator->stop(true);
        coordinator.reset();
    }

    std::size_t screenSaverCalls(const char* method) { return screenSaverMock->methodCalls(method).size(); }
    // The double's log keeps growing, so a test clears it before the phase it wants to judge.
    // Otherwise a call from the start would satisfy a check about the sleep or the wake.
    bool called(const std::string& call) const {
        return std::find(recording->calls.begin(), recording->calls.end(), call) != recording->calls.end();
    }
    // Compares the whole mask, so one missing model makes it false. The opposite end, status() ==
    // 0, means that no model runs.
    bool allRunning() const { return coordinator->status() == AppCoordinator::allModelsRunning; }

    test::LogindMock logind;
    std::unique_ptr<test::DBusMock> screenSaverMock;
    std::unique_ptr<Logind> manager;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver;
    DeviceSettings settings;
    std::unique_ptr<AppCoordinator> coordinator;
    // Not owned: null until SetUp hands the double to the coordinator.
    test::RecordingControlDouble* recording = nullptr;
    bool keepAwake = false;
    int documentSaves = 0;
};

// A block on sleep would make logind refuse the suspend the operator asks
// for (lid, menu, systemctl suspend) for the whole take.
bool blocksSuspend(const test::LogindMock::Inhibitor& inhibitor) {
    // The field what is a colon-separated list, so it is split and whole entries are compared.
    // "idle:sleep" in mode "block" gives true; "sleep" in mode "delay" gives false, because a
    // delay only postpones the suspend.
    return inhibitor.mode == QStringLiteral("block") && inhibitor.what.split(QLatin1Char(':')).contains("sleep");
}

// Follows the number of idle holds through a take: 1 with the models running, 2 during the take, 1
// after it and 0 after the stop. The display hold is counted separately, through the calls that
// reach the screen saver mock.
TEST_F(SleepAndWakeTest, ARecordingHoldsTheIdleSleepAndTheDisplayButNeverBlocksASuspend) {
    coordinator->start(false);
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }));
    // The process activity: idle sleep is held back while the models run.
    ASSERT_TRUE(spinUntil([&] { return logind.count("idle") == 1; }));
    coordinator->preventDisplaySleep("Recording in progress"); // the launch step: not wanted yet
    // A call that should not happen can't be waited for. The event loop runs for 200 ms so that a
    // wrong Inhibit would have time to reach the mock before the count is read.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(screenSaverCalls("Inhibit"), 0u);

    recording->beginRecording();
    EXPECT_TRUE(coordinator->isServiceRunning(AppCoordinator::ServicesRunning::recording));
    // Polled because the hold depends on an answer over the bus. The release further down is
    // checked without waiting: the flag must fall inside finishRecording(), while the UnInhibit
    // call may arrive later.
    ASSERT_TRUE(spinUntil([&] { return coordinator->sleepDisabled(); }));
    // The take's own idle hold beside the activity's.
    ASSERT_TRUE(spinUntil([&] { return logind.count("idle") == 2; }));
    EXPECT_EQ(coordinator->assertionID(), 42u);
    coordinator->preventDisplaySleep("Recording in progress"); // a second call takes no second hold
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(logind.count("idle"), 2u);
    EXPECT_EQ(screenSaverCalls("Inhibit"), 1u);
    for (const auto& inhibitor : logind.inhibitors())
        EXPECT_FALSE(blocksSuspend(inhibitor)) << inhibitor.what.toStdString() << " " << inhibitor.mode.toStdString();

    recording->finishRecording();
    EXPECT_FALSE(coordinator->sleepDisabled());
    EXPECT_EQ(coordinator->assertionID(), 42u) << "the identifier stays after the release";
    ASSERT_TRUE(spinUntil([&] { return logind.count("idle") == 1; }));
    ASSERT_TRUE(spinUntil([&] { return screenSaverCalls("UnInhibit") == 1; }));
    // The release must carry the identifier that Inhibit returned, since that is how a screen
    // saver tells one hold from another.
    EXPECT_EQ(screenSaverMock->methodCalls("UnInhibit")[0].value(0).toUInt(), 42u);

    coordinator->stop(false);
    EXPECT_TRUE(spinUntil([&] { return logind.count("idle") == 0; }));
}

// The operator suspends the computer during a take: the sleep goes ahead
// after the sleep steps, which stop the models and the take.
TEST_F(SleepAndWakeTest, ASuspendDuringARecordingRunsTheSleepSteps) {
    coordinator->start(false);
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }));
    // This one sleep inhibitor has to be in place before the suspend is announced, or the later
    // count of 0 would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return logind.count("sleep") == 1; }));
    recording->beginRecording();
    ASSERT_TRUE(spinUntil([&] { return logind.count("idle") == 2; }));
    for (const auto& inhibitor : logind.inhibitors())
        EXPECT_FALSE(blocksSuspend(inhibitor)) << inhibitor.what.toStdString() << " " << inhibitor.mode.toStdString();
    // Cleared so that the "stop" and "stopCapture" found below can only come from the sleep steps.
    recording->calls.clear();

    // logind sends PrepareForSleep with true before a suspend and with false after the resume. The
    // mock only sends the signal; the machine running the test stays awake.
    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    ASSERT_TRUE(spinUntil([&] { return coordinator->status() == 0; }));
    EXPECT_TRUE(called("stop")) << "the recording model stops, and with it the take";
    EXPECT_TRUE(called("stopCapture"));
    // Only the delay, which the sleep steps let go of.
    EXPECT_TRUE(spinUntil([&] { return logind.count("sleep") == 0; }));
    // The test ends the double's take itself. The inhibitor list is expected to be empty only
    // after that, the take's own idle hold included.
    recording->finishRecording();
    EXPECT_TRUE(spinUntil([&] { return logind.inhibitors().empty(); }));
}

TEST_F(SleepAndWakeTest, ARecordingThatFailsAtOnceLeavesNoHoldBehind) {
    coordinator->start(false);
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }));
    // The flag rises and falls before logind or the screen saver answered.
    recording->beginRecording();
    // The event loop is not run by the test between the two calls, so an answer to a request made
    // in the first may arrive when the recording is already over. A hold granted that late has to
    // be given back.
    recording->finishRecording();
    spinFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(spinUntil([&] { return logind.count("idle") == 1; })) << "the activity's alone";
    EXPECT_FALSE(coordinator->sleepDisabled());
    // The two counts are compared with each other, not with a number: no request at all (0 and 0)
    // is as good as one taken and released (1 and 1). The wait above keeps the comparison from
    // passing before late calls have arrived.
    EXPECT_EQ(screenSaverCalls("Inhibit"), screenSaverCalls("UnInhibit"));
    EXPECT_FALSE(coordinator->isServiceRunning(AppCoordinator::ServicesRunning::recording));
}

TEST_F(SleepAndWakeTest, KeepAwakeHoldsTheDisplayAcrossRecordings) {
    keepAwake = true;
    // The same call that has no effect before a take in the first test takes the hold here, with
    // no recording and no started models, because the hook answers true.
    coordinator->preventDisplaySleep("Recording in progress");
    ASSERT_TRUE(spinUntil([&] { return coordinator->sleepDisabled(); }));
    recording->beginRecording();
    recording->finishRecording();
    spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(coordinator->sleepDisabled()) << "the end of a recording keeps it";
    // Still one call after a whole recording: the take used the hold that was already there and
    // did not ask for another.
    EXPECT_EQ(screenSaverCalls("Inhibit"), 1u);

    keepAwake = false;
    coordinator->updateDisplaySleepAssertion();
    EXPECT_FALSE(coordinator->sleepDisabled());
    keepAwake = true;
    coordinator->updateDisplaySleepAssertion();
    ASSERT_TRUE(spinUntil([&] { return coordinator->sleepDisabled(); }));
    // Switching during a recording changes nothing until it ends.
    recording->beginRecording();
    // The wish is withdrawn during the take, so two reasons for the hold end at different times.
    // The update leaves it alone while the recording runs, and finishRecording() drops it.
    keepAwake = false;
    coordinator->updateDisplaySleepAssertion();
    EXPECT_TRUE(coordinator->sleepDisabled());
    recording->finishRecording();
    EXPECT_FALSE(coordinator->sleepDisabled());
}

TEST_F(SleepAndWakeTest, TheShowsKeepAwakeOptionHoldsAndReleasesTheDisplayWhenItChanges) {
    // Empty hooks remove the fixture's preventSleepAlways, which leaves the decision to the option
    // stored in the show.
    coordinator->setApplicationHooks({});
    auto* document = coordinator->portableSettings();
    // Edits a copy of the show's recording settings and writes it back through setRecording().
    // After the first use no update is called by hand, so the change itself has to reach the
    // coordinator. The name hides the fixture's field of the same name.
    const auto keepAwake = [&](bool on) {
        Recording recording = document->recording();
        recording.preventSleepAlways = on;
        document->setRecording(std::move(recording));
    };
    keepAwake(false);
    coordinator->updateDisplaySleepAssertion();
    spinFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(coordinator->sleepDisabled());

    keepAwake(true);
    ASSERT_TRUE(spinUntil([&] { return coordinator->sleepDisabled(); }));
    keepAwake(false);
    EXPECT_FALSE(coordinator->sleepDisabled());
    ASSERT_TRUE(spinUntil([&] { return screenSaverCalls("UnInhibit") == 1; }));
    EXPECT_EQ(screenSaverCalls("Inhibit"), 1u);
}

TEST_F(SleepAndWakeTest, SleepStopsAndSavesWakeStartsAgainWithTheNetworkDelayed) {
    settings.setDelayNetwork(true);
    coordinator->start(false); // after onboarding: never delayed
    // The limit of 400 ms is shorter than both times given to setTiming() in SetUp. A start that
    // waited for either of them would fail here, although the device settings ask for a delay.
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }, std::chrono::milliseconds(400)));
    ASSERT_TRUE(spinUntil([&] { return logind.count("sleep") == 1; })) << "sleep waits for the sleep steps";
    const int savesBefore = documentSaves;

    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    ASSERT_TRUE(spinUntil([&] { return coordinator->status() == 0; }));
    EXPECT_TRUE(called("stopCapture"));
    // Exactly one more save than before: the sleep steps must save the show, and must not do it
    // twice.
    EXPECT_EQ(documentSaves, savesBefore + 1);
    EXPECT_TRUE(spinUntil([&] { return logind.count("sleep") == 0 && logind.count("idle") == 0; }));

    recording->calls.clear();
    ASSERT_TRUE(logind.emitPrepareForSleep(false));
    ASSERT_TRUE(spinUntil([&] { return coordinator->isModelRunning(Model::composition); }));
    EXPECT_TRUE(called("replaceCamera"));
    ASSERT_TRUE(spinUntil([&] { return coordinator->isModelRunning(Model::recording); }));
    // The recording model already runs at this point. Another 200 ms without the network shows
    // that it is really held back and not just a moment behind the others.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(coordinator->isModelRunning(Model::network)) << "the device settings delay the network";
    EXPECT_TRUE(spinUntil([&] { return coordinator->isModelRunning(Model::network); }, std::chrono::seconds(3)));
    EXPECT_TRUE(spinUntil([&] { return logind.count("sleep") == 1 && logind.count("idle") == 1; }));

    // A second wake notice while recording must not replace the camera.
    recording->beginRecording();
    // Cleared after the take began, so a "replaceCamera" found below could only come from the
    // second wake notice.
    recording->calls.clear();
    coordinator->handleLifecycleNotification(AppCoordinator::LifecycleNotification::screensDidWake);
    EXPECT_FALSE(called("replaceCamera"));
    spinFor(std::chrono::milliseconds(200));
    // Two is the activity's hold plus the take's. A wake that began a second activity without
    // ending the first would make it three.
    EXPECT_EQ(logind.count("idle"), 2u) << "one activity at a time, beside the take's own hold";
    recording->finishRecording();
}

// The screens going dark (the desktop's screen saver taking them) stops the
// models as a sleep does; their return starts them again with a new camera.
TEST_F(SleepAndWakeTest, TheScreenSaverTakingTheScreensStopsTheModelsAndItsEndStartsThem) {
    coordinator->start(false);
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }));
    const int savesBefore = documentSaves;
    // The log may already hold lines from earlier, so its length is noted and only later lines are
    // searched. Exactly one match means the sleep steps were entered once for this signal.
    const auto linesBefore = test::appLines().size();
    ASSERT_TRUE(screenSaverMock->emitSignal(ScreenSaverInhibitor::interface, "ActiveChanged", "b", {true}));
    ASSERT_TRUE(spinUntil([&] { return coordinator->status() == 0; }));
    EXPECT_TRUE(called("stopCapture"));
    EXPECT_EQ(documentSaves, savesBefore + 1);
    EXPECT_TRUE(spinUntil([&] { return test::appLinesSince(linesBefore, "[Lifecycle] Going to sleep").size() == 1; }));

    recording->calls.clear();
    ASSERT_TRUE(screenSaverMock->emitSignal(ScreenSaverInhibitor::interface, "ActiveChanged", "b", {false}));
    ASSERT_TRUE(spinUntil([&] { return allRunning(); }));
    EXPECT_TRUE(called("replaceCamera"));
}

// The running application, with its own recording model and the synthetic
// camera: a wake makes a new camera session, releases the old one, and the
// preview gets frames again.
// Named under the SleepAndWakeTest prefix: like the others it needs a D-Bus mock,
// which the race-checked run leaves out.
TEST(SleepAndWakeTestWithCamera, AWakeReplacesTheCameraAndFramesFlowAgain) {
    test::LogindMock logind;
    ASSERT_TRUE(logind.isRunning()) << "python3-dbusmock's logind did not start";
    // Set before the coordinator is created, so that the camera is described by the time anything
    // looks for it. The last argument replaces a value already present in the environment.
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=25,format=nv12", 1);
    Logind manager(logind.client());
    DeviceSettings settings;
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    // No screen saver is given, so this test runs without a display hold. The manager and the
    // settings are declared before the coordinator and are therefore destroyed after it.
    coordinator.setPowerServices({&manager, nullptr});
    int frames = 0;
    QObject::connect(coordinator.recordingModel(), &RecordingModel::previewImageChanged, [&] { ++frames; });
    coordinator.start(false);
    // More than five means six frames, about a quarter of a second at the 25 frames per second set
    // above. The ten seconds leave room for a slow start.
    ASSERT_TRUE(spinUntil([&] { return frames > 5; }, std::chrono::seconds(10))) << "no frames before the sleep";
    // A weak pointer, because a shared one would itself keep the old session alive and expired()
    // below could not become true.
    std::weak_ptr<brellow::CaptureSession> before = coordinator.avfModel()->camera();

    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    ASSERT_TRUE(spinUntil([&] { return coordinator.status() == 0; }));
    // Either outcome will do during the sleep: the session is gone, or something still holds it
    // but it has stopped. Its release is demanded only after the wake, once the recording model
    // runs again.
    ASSERT_TRUE(spinUntil([&] { return !before.lock() || !before.lock()->isRunning(); }));
    ASSERT_TRUE(logind.emitPrepareForSleep(false));
    ASSERT_TRUE(spinUntil([&] { return coordinator.isModelRunning(Model::recording); }));
    EXPECT_TRUE(before.expired()) << "the old camera is released";
    // Counting starts again from zero, so frames delivered before the sleep can't stand in for
    // those of the new camera.
    frames = 0;
    EXPECT_TRUE(spinUntil([&] { return frames > 5; }, std::chrono::seconds(10))) << "the new camera delivers";
    EXPECT_TRUE(coordinator.avfModel()->camera()->isRunning());
    coordinator.stop(true);
    unsetenv(SyntheticCamera::environmentVariable);
}

} // namespace
} // namespace sleep_and_wake_test
} // namespace kestrin
