#include "app/RecordingActionsControl.h"

#include "foundation/Log.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/recording/RecordingModel.h"

namespace kestrin {

namespace {

// Names the source of the button changes a call makes while it runs: the
// first change of a start or a stop happens within the call.
class Acting {
public:
    Acting(std::optional<RecordActionSource>& slot, RecordActionSource source) : slot_(slot), before_(slot) {
        slot_ = source;
    }
    ~Acting() { slot_ = before_; }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;

private:
    std::optional<RecordActionSource>& slot_;
    const std::optional<RecordActionSource> before_;
};

} // namespace

RecordingActionsControl::RecordingActionsControl(RecordingModel& model,
                                                 std::shared_ptr<TimecodeActionsProcessor> timecodeActions)
    : model_(&model), recording_(std::make_shared<std::atomic<bool>>(model.stateSnapshot().recording)),
      acting_(std::make_shared<std::optional<RecordActionSource>>()) {
    // Direct: the flag is right as soon as the state changed, on whatever
    // thread changed it. The connection ends with the model.
    QObject::connect(
        &model, &RecordingModel::stateChanged, &model,
        [flag = recording_, &model] { flag->store(model.stateSnapshot().recording); }, Qt::DirectConnection);
    if (!timecodeActions) return;
    // The processor's queue never waits on the main thread, so the report
    // may wait for it.
    const std::weak_ptr<TimecodeActionsProcessor> processor = timecodeActions;
    auto report = [processor, acting = acting_, &model] {
        if (auto p = processor.lock())
            p->updateRecordingState(model.recordButtonState(), acting->value_or(RecordActionSource::user));
    };
    QObject::connect(&model, &RecordingModel::recordButtonStateChanged, &model, report, Qt::DirectConnection);
    // A new model may start in another state than the last one ended in.
    timecodeActions->updateRecordingState(model.recordButtonState(), RecordActionSource::automatic);
}

bool RecordingActionsControl::isRecording() const { return recording_->load(); }

void RecordingActionsControl::toggleRecording(RecordActionSource source) {
    if (!model_) return;
    Acting acting(*acting_, source);
    model_->toggleRecording(source);
}

void RecordingActionsControl::stopRecording(RecordActionSource source) {
    if (!model_ || !model_->stateSnapshot().recording) return;
    Acting acting(*acting_, source);
    model_->stopRecording(RecordingStopReason::action(source), false);
}

// A refusal has already been reported as the model's event.
void RecordingActionsControl::takeSnapshot() {
    if (model_) model_->snapshots().takeSnapshot();
}

} // namespace kestrin
