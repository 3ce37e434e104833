#pragma once

#include "models/recording/RecordingSettingsTarget.h"

namespace kestrin {

class RecordingModel;

// The recording model as the target of the show's recording settings. Main thread.
class RecordingSettingsApplier : public RecordingSettingsTarget {
public:
    explicit RecordingSettingsApplier(RecordingModel& model) : model_(model) {}
    void applyRecordingSettings(const Recording& recording) override;
    std::optional<Resolution> activeVideoCaptureResolution() const override { return activeResolution_; }
    // Follows the recording model's frame size; the coordinator tells it.
    void setActiveVideoCaptureResolution(const Resolution& resolution) { activeResolution_ = resolution; }

private:
    RecordingModel& model_;
    std::optional<Resolution> activeResolution_;
};

} // namespace kestrin
