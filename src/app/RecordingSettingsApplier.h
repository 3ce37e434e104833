#pragma once

#include "models/recording/RecordingSettingsTarget.h"

namespace kestrin {

class RecordingModel;

// The recording model as the target of the show's recording settings. Main thread.
class RecordingSettingsApplier : public RecordingSettingsTarget {
public:
    explicit RecordingSettingsApplier(RecordingModel& model) : model_(model) {}
    void applyRecordingSettings(const Recording& recording) override;

private:
    RecordingModel& model_;
};

} // namespace kestrin
