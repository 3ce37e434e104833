#pragma once

#include "app/ModelControl.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kestrin {

class AppCoordinator;
class RecordingModel;

// The recording model as the shell's RecordingControl: the coordinator's
// start, stop and quit steps reach the engine through it, and the model's
// run is reported back with AppCoordinator::setModelRunning. Main thread.
class RecordingModelControl : public RecordingControl {
public:
    RecordingModelControl(AppCoordinator& coordinator, RecordingModel& model);
    ~RecordingModelControl() override;

    void start() override;
    void stop() override;
    void stopCapture() override;
    // Finishes the running movie file (an automatic stop, not an
    // interruption, so no resume follows) and then calls done.
    void stopRecording(std::function<void()> done) override;
    void replaceCamera() override;
    // What a wake does to the camera; the camera source supplies it.
    void setCameraReplacement(std::function<void()> replace) { replaceCamera_ = std::move(replace); }

private:
    void reportRunning();

    AppCoordinator& coordinator_;
    QPointer<RecordingModel> model_;
    std::function<void()> replaceCamera_;
    // Ends the model's connection with this control.
    std::unique_ptr<QObject> context_;
};

} // namespace kestrin
