#include "app/RecordingActionsControl.h"

#include "foundation/Log.h"
#include "models/recording/RecordingModel.h"

namespace kestrin {

RecordingActionsControl::RecordingActionsControl(RecordingModel& model)
    : model_(&model), recording_(std::make_shared<std::atomic<bool>>(model.stateSnapshot().recording)) {
    // Direct: the flag is right as soon as the state changed, on whatever
    // thread changed it. The connection ends with the model.
    QObject::connect(
        &model, &RecordingModel::stateChanged, &model,
        [flag = recording_, &model] { flag->store(model.stateSnapshot().recording); }, Qt::DirectConnection);
}

bool RecordingActionsControl::isRecording() const { return recording_->load(); }

void RecordingActionsControl::toggleRecording(RecordActionSource source) {
    if (model_) model_->toggleRecording(source);
}

void RecordingActionsControl::stopRecording(RecordActionSource source) {
    if (!model_ || !model_->stateSnapshot().recording) return;
    model_->stopRecording(RecordingStopReason::action(source), false);
}

// A refusal has already been reported as the model's event.
void RecordingActionsControl::takeSnapshot() {
    if (model_) model_->takeSnapshot();
}

} // namespace kestrin
