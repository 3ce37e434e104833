#pragma once

#include "app/AppCoordinator.h"
#include "app/ModelControl.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingWriterStart.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrin::test {

// Starts and stops the recording model for the coordinator as the engine
// would, logging each call; a stopped recording finishes only when the test
// says so (finishRecording), as a movie file takes time to close.
class RecordingControlDouble : public RecordingControl {
public:
    explicit RecordingControlDouble(AppCoordinator& coordinator) : coordinator_(coordinator) {}

    std::vector<std::string> calls;
    std::vector<std::function<void()>> pendingStops;

    void start() override {
        calls.push_back("start");
        coordinator_.setModelRunning(AppCoordinator::ModelsRunning::recording, true);
    }
    void stop() override {
        calls.push_back("stop");
        coordinator_.setModelRunning(AppCoordinator::ModelsRunning::recording, false);
    }
    void stopCapture() override { calls.push_back("stopCapture"); }
    void stopRecording(std::function<void()> done) override {
        calls.push_back("stopRecording");
        if (!coordinator_.recordingModel()->stateSnapshot().recording) {
            if (done) done();
            return;
        }
        pendingStops.push_back(std::move(done));
    }
    void replaceCamera() override { calls.push_back("replaceCamera"); }

    // The recording flag, as the engine raises it once the writer runs, and
    // the coordinator's part in the start: the display hold, then the service.
    void beginRecording() {
        coordinator_.recordingModel()->modifyState([](RecordingModelState& s) { s.recording = true; });
        const auto sources = coordinator_.recordingModel()->writerStart().startSources();
        if (!sources) return;
        if (!coordinator_.preventSleepAlways()) sources->preventDisplaySleep(RecordingWriterStart::displaySleepReason);
        sources->setRecordingServiceRunning(true);
    }
    // The movie file is finished: the flag drops, the display hold and the
    // service are let go, then the stop returns.
    void finishRecording() {
        coordinator_.recordingModel()->modifyState([](RecordingModelState& s) { s.recording = false; });
        if (const auto sources = coordinator_.recordingModel()->writerStart().startSources()) {
            if (!coordinator_.preventSleepAlways()) sources->allowDisplaySleep();
            sources->setRecordingServiceRunning(false);
        }
        auto stops = std::move(pendingStops);
        pendingStops.clear();
        for (auto& done : stops) {
            if (done) done();
        }
    }

private:
    AppCoordinator& coordinator_;
};

} // namespace kestrin::test
