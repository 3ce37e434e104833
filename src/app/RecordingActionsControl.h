#pragma once

#include "models/actions/ActionsControl.h"

#include <QPointer>

#include <atomic>
#include <memory>

namespace kestrin {

class RecordingModel;

// The recording model as the actions' recorder. The calls but isRecording
// come on the main thread; isRecording may be asked from any thread, so it
// reads a flag that follows the model's state (taken under the model's lock
// each time the state changes) and never touches the model itself.
class RecordingActionsControl : public ActionsRecordingControl {
public:
    explicit RecordingActionsControl(RecordingModel& model);

    bool isRecording() const override;
    void toggleRecording(RecordActionSource source) override;
    void stopRecording(RecordActionSource source) override;
    void takeSnapshot() override;

private:
    QPointer<RecordingModel> model_;
    std::shared_ptr<std::atomic<bool>> recording_;
};

} // namespace kestrin
