#pragma once

#include <functional>

namespace kestrin {

// How the coordinator starts and stops a model whose own class it does not
// drive directly (the composition and the recording model): the model
// reports back through AppCoordinator::setModelRunning once it runs or
// stopped. Main thread.
class ModelControl {
public:
    virtual ~ModelControl() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The recording model's share: capture, the running recording and the
// camera object that a wake replaces. Main thread.
class RecordingControl : public ModelControl {
public:
    // Stops the camera and microphone capture only.
    virtual void stopCapture() = 0;
    // Stops a running recording as an automatic action (not an
    // interruption) and calls done once the movie file is finished, or at
    // once when none runs.
    virtual void stopRecording(std::function<void()> done) = 0;
    // Replaces the camera object after a wake.
    virtual void replaceCamera() = 0;
};

} // namespace kestrin
