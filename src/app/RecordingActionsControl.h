#pragma once

#include "models/actions/ActionsControl.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

namespace kestrin {

class RecordingModel;
class TimecodeActionsProcessor;

// The recording model as the actions' recorder. The calls but isRecording
// come on the main thread; isRecording may be asked from any thread, so it
// reads a flag that follows the model's state (taken under the model's lock
// each time the state changes) and never touches the model itself.
//
// Every change of the record button goes to the timecode actions with the
// source that caused it, so that they tell their own starts and stops from
// the operator's and the other actions'. A change no action asked for (the
// record button, the recorder's own restarts) counts as the operator's.
class RecordingActionsControl : public ActionsRecordingControl {
public:
    explicit RecordingActionsControl(RecordingModel& model,
                                     std::shared_ptr<TimecodeActionsProcessor> timecodeActions = nullptr);

    bool isRecording() const override;
    void toggleRecording(RecordActionSource source) override;
    void stopRecording(RecordActionSource source) override;
    void takeSnapshot() override;

private:
    QPointer<RecordingModel> model_;
    std::shared_ptr<std::atomic<bool>> recording_;
    // The source of the start or stop being made; main thread.
    std::shared_ptr<std::optional<RecordActionSource>> acting_;
};

} // namespace kestrin
