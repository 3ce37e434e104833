// The timecode actions in the running application: MIDI timecode received by
// a MIDI actions source or a MIDI connection of the show starts and stops the coordinator's
// recording model, which reports its record button back, so a recording
// the timecode started stops when the timecode leaves its range or stops,
// and one the operator stopped is not started again at the next second.
// MIDI over the JACK server of the test services.
#include "app/AppCoordinator.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "families/midi/model/MIDIConnection.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/MIDITestPeer.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace timecode_actions_wiring_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

using test::GrantedAccess;

class TimecodeActionsWiringTest : public test::DesktopHomeTest {
protected:
    void SetUp() override { DesktopHomeTest::SetUp(); }

    // The show: one MIDI input observed by the timecode actions (a MIDI
    // actions source, or a MIDI connection of the show-control widgets),
    // which record from 01:00:00 to 01:00:30 and stop when the timecode does.
    enum class Input { actionsSource, connection };
    void startShow(Input input) {
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setTiming({50ms});
        auto& model = recording();
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});

        coordinator->networkModel()->provide<MIDIService>(MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms));

        auto& document = *coordinator->portableSettings();
        std::string port;
        if (input == Input::actionsSource) {
            auto source = makeMIDIActionsConnection();
            source->info().setName(QString::fromStdString(sourceName));
            source->setMethod(MIDIActionsConnection::Method::midiInput);
            source->setEnabled(true);
            source->setTimecodeActionsObserved(true);
            document.setActionsConnections({source});
            port = sourceName + " Actions";
        } else {
            auto connection = makeMIDIConnection();
            connection->info().setName(QString::fromStdString(sourceName));
            connection->setMethod(MIDIConnection::Method::midiInput);
            connection->setEnabled(true);
            connection->setTimecodeActionsObserved(true);
            document.setActionsConnections({});
            document.setConnections({EquatableConnection{connection}});
            port = sourceName;
        }
        ActionsSettings actions = document.actions();
        actions.timecodeEnabled = true;
        actions.timecodeStart = TimecodeStart::record;
        actions.timecodeStartDelay = 0;
        actions.timecodeStop = TimecodeStop::stop;
        actions.timecodeStopDelay = 1000;
        TimecodeActionsRange range;
        range.startTimecode = {1, 0, 0};
        range.endTimecode = {1, 0, 30};
        actions.timecodeRanges = {range};
        document.setActions(actions);

        coordinator->start(true);
        ASSERT_TRUE(spinUntil([&] { return coordinator->status() == AppCoordinator::allModelsRunning; }, 10000ms))
            << "status " << coordinator->status();
        ASSERT_TRUE(spinUntil(
            [&] { return coordinator->timecodeActionsProcessor().settings() == actions.makeTimecodeActionsSettings(); },
            2000ms));
        frames = std::make_unique<test::PacedCaptureSource>(model, 160, 120, /*withAudio=*/false);
        ASSERT_TRUE(spinUntil([&] { return model.intake().hasCompositedFrame(); }));
        ASSERT_TRUE(peer->connect(port)) << "no JACK server (scripts/test-services starts one)";
    }
    void TearDown() override {
        stopShow();
        DesktopHomeTest::TearDown();
    }
    void stopShow() {
        frames.reset();
        if (coordinator) coordinator->stop(true);
        spinFor(20ms);
        coordinator.reset();
        peer = std::make_unique<test::MIDITestPeer>();
    }

    RecordingModel& recording() const { return *coordinator->recordingModel(); }

    // Runs the timecode a second at a time (faster than real time, which the
    // actions do not mind) until the condition holds or the last second went.
    bool runTimecode(int first, int last, const std::function<bool()>& until) {
        for (int second = first; second <= last; ++second) {
            peer->send(test::MIDITestPeer::fullFrame(1, 0, second, 0, 1));
            lastSent = std::chrono::steady_clock::now();
            if (spinUntil(until, 150ms)) return true;
        }
        return false;
    }
    bool buttonIs(RecordButtonState state) const { return recording().recordButtonState() == state; }

    const std::string sourceName = "Timecode " + std::to_string(::getpid());
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<test::PacedCaptureSource> frames;
    std::unique_ptr<test::MIDITestPeer> peer = std::make_unique<test::MIDITestPeer>();
    std::chrono::steady_clock::time_point lastSent;
};

TEST_F(TimecodeActionsWiringTest, ARecordingStartedByTheTimecodeStopsOutsideItsRangeAndWhenItStops) {
    for (auto input : {Input::actionsSource, Input::connection}) {
        SCOPED_TRACE(input == Input::actionsSource ? "MIDI actions source" : "MIDI connection");
        startShow(input);
        if (HasFatalFailure()) return;
        // Into the range: the recording starts.
        ASSERT_TRUE(runTimecode(0, 20, [&] { return buttonIs(RecordButtonState::started); }));
        // Past its end: it stops at once, whatever the stop behaviour.
        ASSERT_TRUE(runTimecode(21, 40, [&] { return buttonIs(RecordButtonState::stopped); }));
        EXPECT_FALSE(recording().stateSnapshot().recording);

        // Into the range again, then the timecode stops: after the stop delay, so does the recording.
        ASSERT_TRUE(runTimecode(5, 25, [&] { return buttonIs(RecordButtonState::started); }));
        EXPECT_TRUE(spinUntil([&] { return buttonIs(RecordButtonState::stopped); }, 5000ms));
        // Not before the timecode has been still for the stop delay.
        EXPECT_GE(std::chrono::steady_clock::now() - lastSent, TimecodeActionsProcessor::stoppedAfter);
        stopShow();
    }
}

TEST_F(TimecodeActionsWiringTest, ARecordingTheOperatorStoppedInsideTheRangeIsNotStartedAgain) {
    startShow(Input::actionsSource);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(runTimecode(0, 10, [&] { return buttonIs(RecordButtonState::started); }));
    recording().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return buttonIs(RecordButtonState::stopped); }, 5000ms));

    // The timecode runs on inside the range: the operator's stop stands.
    EXPECT_FALSE(runTimecode(12, 28, [&] { return !buttonIs(RecordButtonState::stopped); }));
    // Out of the range and into it again: the timecode takes over once more.
    EXPECT_FALSE(runTimecode(31, 35, [&] { return !buttonIs(RecordButtonState::stopped); }));
    EXPECT_TRUE(runTimecode(0, 20, [&] { return buttonIs(RecordButtonState::started); }));
}

} // namespace
} // namespace timecode_actions_wiring_test
} // namespace kestrin
