#include "app/RecordingModelControl.h"

#include "app/AppCoordinator.h"
#include "models/recording/RecordingModel.h"

namespace kestrin {

RecordingModelControl::RecordingModelControl(AppCoordinator& coordinator, RecordingModel& model)
    : coordinator_(coordinator), model_(&model), context_(std::make_unique<QObject>()) {
    // Capture comes up after the model's settling wait: the run is reported
    // when the model says so, not when it was asked.
    QObject::connect(&model, &RecordingModel::statusChanged, context_.get(), [this] { reportRunning(); });
}

RecordingModelControl::~RecordingModelControl() = default;

void RecordingModelControl::reportRunning() {
    coordinator_.setModelRunning(AppCoordinator::ModelsRunning::recording, model_ && model_->isRunning());
}

void RecordingModelControl::start() {
    if (!model_) return;
    model_->start();
    // A start from an initialised model runs at once without a status change.
    reportRunning();
}

void RecordingModelControl::stop() {
    if (model_) model_->stop();
    reportRunning();
}

void RecordingModelControl::stopCapture() {
    if (model_) model_->stopCapture();
}

void RecordingModelControl::stopRecording(std::function<void()> done) {
    if (!model_) {
        if (done) done();
        return;
    }
    model_->stopRecording(RecordingStopReason::action(RecordActionSource::automatic), false, std::move(done));
}

void RecordingModelControl::replaceCamera() {
    if (replaceCamera_) replaceCamera_();
}

} // namespace kestrin
