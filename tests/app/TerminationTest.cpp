// Quitting and shutting down wait for the running services; alerts are
// never merged with another of a different case or text.
#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkModel.h"

#include "support/Fixtures.h"
#include "support/RecordingControlDouble.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace termination_test {
namespace {

using Reply = AppCoordinator::TerminationReply;
using Completion = AppCoordinator::TerminationCompletion;
using Service = AppCoordinator::ServicesRunning;
using Alert = AppCoordinator::AlertType;

// Drives an AppCoordinator through quit and shut-down with hooks that only count, and a recording
// double in place of the real one. The constructor wires both in before a test body runs; the
// tests then change the running services, ask to quit or shut down, and read the reply, the
// pending completion and the counters. A pending completion is carried out once no service runs: a
// quit goes through the terminate hook, which asks shouldTerminate() again, and a shut-down goes
// through the shutDownComputer hook after a delay.
class TerminationTest : public ::testing::Test {
protected:
    TerminationTest() {
        auto control = std::make_unique<test::RecordingControlDouble>(coordinator);
        // The raw pointer is taken before the move, because the coordinator owns the double from
        // the next line on.
        recording = control.get();
        coordinator.setRecordingControl(std::move(control));
        AppCoordinator::ApplicationHooks hooks;
        // The platform answers a termination request by asking the coordinator.
        hooks.terminate = [this] {
            ++terminationRequests;
            // Only a terminateNow reply counts as a termination; a refused request raises
            // terminationRequests alone.
            if (coordinator.shouldTerminate() == Reply::terminateNow) ++terminations;
        };
        hooks.shutDownComputer = [this](std::function<void(const QString&)> answer) {
            ++shutDownRequests;
            // The answer is given before the hook returns, with the text shutDownError holds at
            // that moment, so a test has to set the error before the request fires.
            answer(shutDownError);
        };
        coordinator.setApplicationHooks(std::move(hooks));
        // The tests that expect no shut-down request wait 200 ms, four times this value, before
        // they look at the counter.
        coordinator.setTiming({std::chrono::milliseconds(50)});
    }

    bool called(const std::string& call) const {
        // Finds the call anywhere in the list, so it proves neither the order nor the number of
        // calls.
        return std::find(recording->calls.begin(), recording->calls.end(), call) != recording->calls.end();
    }

    AppCoordinator coordinator;
    test::RecordingControlDouble* recording = nullptr;
    int terminationRequests = 0;
    int terminations = 0;
    int shutDownRequests = 0;
    QString shutDownError;
};

// Closing the last window quits once every model runs or once this computer
// has been through an onboarding step; before either it stays.
TEST_F(TerminationTest, TheLastWindowClosedQuitsOnlyOnceAStepOfOnboardingIsDone) {
    using Onboarding = DeviceSettings::Onboarding;
    // Without device settings the coordinator cannot know which steps are due, and the window's
    // closing must not quit.
    EXPECT_FALSE(coordinator.shouldTerminateAfterLastWindowClosed()) << "no device settings";
    DeviceSettings settings;
    coordinator.setDeviceSettings(&settings);
    // The flags are steps still due, and the firstLaunch bit decides: firstLaunch | newVersion
    // still stays, while newVersion alone quits because the first launch is no longer due.
    const std::pair<int, bool> cases[] = {
        {Onboarding::firstLaunch, false},
        {Onboarding::firstLaunch | Onboarding::newVersion, false},
        {Onboarding::newVersion, true},
        {0, true},
    };
    for (const auto& [due, quits] : cases) {
        settings.setOnboarding(Onboarding{due});
        EXPECT_EQ(coordinator.shouldTerminateAfterLastWindowClosed(), quits) << "due steps " << due;
    }
    // Back to the value that gave false above, so the true result below can come only from the
    // running models.
    settings.setOnboarding(Onboarding{Onboarding::firstLaunch});
    for (const auto model : {AppCoordinator::ModelsRunning::network, AppCoordinator::ModelsRunning::composition,
                             AppCoordinator::ModelsRunning::recording}) {
        coordinator.setModelRunning(model, true);
    }
    // These three flags must make up allModelsRunning exactly; a model added to that mask has to
    // be added to the loop too.
    EXPECT_EQ(coordinator.status(), AppCoordinator::allModelsRunning);
    EXPECT_TRUE(coordinator.shouldTerminateAfterLastWindowClosed()) << "every model runs";
}

TEST_F(TerminationTest, TheReplyFollowsTheRunningServices) {
    struct Case {
        const char* name;
        unsigned services;
        Reply reply;
        std::optional<Alert> alert;
        std::optional<Completion> completion;
    };
    // A recording needs the user's confirmation, so it raises the alert and leaves no completion,
    // even with the sACN output running beside it. The sACN output alone asks nothing and makes
    // the quit pending at once.
    const Case cases[] = {
        {"nothing runs", 0, Reply::terminateNow, std::nullopt, std::nullopt},
        {"a recording", unsigned(Service::recording), Reply::cancel, Alert::quit(), std::nullopt},
        {"recording and sACN", unsigned(Service::recording) | unsigned(Service::sACNOutput), Reply::cancel,
         Alert::quit(), std::nullopt},
        {"only the sACN output", unsigned(Service::sACNOutput), Reply::cancel, std::nullopt, Completion::quit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // shouldTerminate() leaves an alert or a completion behind, so a coordinator shared
        // between the rows would carry one row's result into the next.
        AppCoordinator fresh;
        fresh.setActiveServices(c.services);
        EXPECT_EQ(fresh.shouldTerminate(), c.reply);
        EXPECT_EQ(fresh.alert(), c.alert);
        EXPECT_EQ(fresh.terminationCompletion(), c.completion);
    }
}

TEST_F(TerminationTest, QuitWithNothingRunningTerminatesAtOnce) {
    coordinator.quit();
    // No event loop runs between the call and this check, so the terminate hook must be reached
    // from within quit().
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(coordinator.terminationCompletion(), std::nullopt);
}

TEST_F(TerminationTest, QuitDuringARecordingFinishesTheFileFirst) {
    recording->beginRecording();
    ASSERT_TRUE(coordinator.isServiceRunning(Service::recording));
    EXPECT_EQ(coordinator.shouldTerminate(), Reply::cancel);
    EXPECT_EQ(coordinator.alert(), Alert::quit());

    coordinator.quit(); // the alert's confirmation, or SIGTERM
    // The request above was refused with an alert; it is quit() that asks the recording to stop
    // and keeps the quit pending.
    EXPECT_TRUE(called("stopRecording"));
    EXPECT_EQ(coordinator.terminationCompletion(), Completion::quit);
    EXPECT_EQ(terminations, 0) << "not while the movie file is still open";

    // The double separates the request to stop from the end of the recording, which lets the test
    // look at the time between. Ending it clears the service, the pending quit calls the terminate
    // hook, and shouldTerminate() now finds nothing running.
    recording->finishRecording();
    EXPECT_FALSE(coordinator.isServiceRunning(Service::recording));
    EXPECT_EQ(terminations, 1);
}

TEST_F(TerminationTest, QuitWithTheSACNOutputWaitsUntilItStopped) {
    coordinator.setServiceRunning(Service::sACNOutput, true);
    // Called directly and not through the hook, so the reply is seen here and the counters stay
    // untouched until the service stops.
    EXPECT_EQ(coordinator.shouldTerminate(), Reply::cancel);
    EXPECT_EQ(coordinator.terminationCompletion(), Completion::quit);
    EXPECT_EQ(terminations, 0);
    coordinator.setServiceRunning(Service::sACNOutput, false);
    EXPECT_EQ(terminations, 1);
}

TEST_F(TerminationTest, ShutDownAsksTheSystemOnlyOnceNothingRuns) {
    recording->beginRecording();
    coordinator.setServiceRunning(Service::sACNOutput, true);
    coordinator.shutDown();
    EXPECT_EQ(coordinator.terminationCompletion(), Completion::shutdown);
    EXPECT_TRUE(called("stopRecording"));

    recording->finishRecording(); // the sACN output still transmits
    // Runs the event loop for longer than the shortened delay; a request wrongly scheduled when
    // the recording ended would show up in the next check.
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(shutDownRequests, 0) << "a power-off would cut the output short";

    coordinator.setServiceRunning(Service::sACNOutput, false);
    // Checked before the event loop runs again: stopping the last service may only schedule the
    // request, not make it.
    EXPECT_EQ(shutDownRequests, 0) << "about one second later, not at once";
    ASSERT_TRUE(test::spinUntil([&] { return shutDownRequests == 1; }));
    // Further changes of the services ask again, as long as nothing runs.
    coordinator.setActiveServices(0);
    ASSERT_TRUE(test::spinUntil([&] { return shutDownRequests == 2; }));
    EXPECT_EQ(terminations, 0) << "the system's shut-down asks the application to quit";
}

TEST_F(TerminationTest, AFailedShutDownLeavesNothingPending) {
    shutDownError = "Interactive authentication required.";
    coordinator.shutDown();
    // The count rises inside the hook, which also delivers the error before returning, so the
    // completion can be checked without further waiting.
    ASSERT_TRUE(test::spinUntil([&] { return shutDownRequests == 1; }));
    EXPECT_EQ(coordinator.terminationCompletion(), std::nullopt);

    // A pending shut-down after a recording that could not power off:
    // the next recording must not power the computer off.
    recording->beginRecording();
    coordinator.shutDown();
    recording->finishRecording();
    ASSERT_TRUE(test::spinUntil([&] { return shutDownRequests == 2; }));
    EXPECT_EQ(coordinator.terminationCompletion(), std::nullopt);
    // shutDownError is still set and the last attempt failed. Had its completion survived, the end
    // of this recording would raise the count from 2 to 3.
    recording->beginRecording();
    recording->finishRecording();
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(shutDownRequests, 2);
}

TEST_F(TerminationTest, ASystemRequestTurnsAPendingShutDownIntoAQuit) {
    coordinator.setServiceRunning(Service::sACNOutput, true);
    coordinator.shutDown();
    EXPECT_EQ(coordinator.terminationCompletion(), Completion::shutdown);
    // The same call that refuses the request replaces the pending shut-down; the later request
    // wins.
    EXPECT_EQ(coordinator.shouldTerminate(), Reply::cancel);
    EXPECT_EQ(coordinator.terminationCompletion(), Completion::quit);
    coordinator.setServiceRunning(Service::sACNOutput, false);
    EXPECT_EQ(terminations, 1);
    // The quit has already happened; this wait shows that no shut-down was left scheduled from the
    // earlier call.
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(shutDownRequests, 0);
}

TEST(AlertTest, AlertsDifferByCaseAndText) {
    const auto title = LocalizedStringResource::plain("COMMON_UNSAVED_SETTINGS_ALERT_TITLE");
    const auto message = LocalizedStringResource::plain("COMMON_UNSAVED_SETTINGS_ALERT_MESSAGE");
    const auto other = LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_MESSAGE");
    EXPECT_EQ(Alert::general(title, message), Alert::general(title, message));
    EXPECT_NE(Alert::general(title, message), Alert::general(title, other));
    EXPECT_NE(Alert::general(title, message), Alert::quit());
    EXPECT_NE(Alert::newSettings(), Alert::openSettings());
    EXPECT_NE(Alert::openSettings(), Alert::quit());
    EXPECT_EQ(Alert::quit(), Alert::quit());

    // Replacing a shown alert by another always reaches the main window.
    AppCoordinator coordinator;
    int notices = 0;
    QObject::connect(&coordinator, &AppCoordinator::alertChanged, [&] { ++notices; });
    coordinator.setAlert(Alert::newSettings());
    coordinator.setAlert(Alert::openSettings());
    coordinator.setAlert(Alert::quit());
    coordinator.setAlert(Alert::quit());
    coordinator.setAlert(std::nullopt);
    // Five calls give four notices: newSettings, openSettings, the first quit and the clearing
    // each change the alert, while the repeated quit equals the one shown and is not reported.
    EXPECT_EQ(notices, 4);
    EXPECT_EQ(coordinator.alert(), std::nullopt);
}

} // namespace
} // namespace termination_test
} // namespace kestrin
