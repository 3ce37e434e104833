#include "app/RecordingSettingsApplier.h"

#include "models/recording/RecordingModel.h"

namespace kestrin {

void RecordingSettingsApplier::applyRecordingSettings(const Recording& recording) {
    // The model re-renders and re-estimates on every hand-over; the same
    // settings again (a fresh show at start) change nothing.
    if (model_.recordingSettings().encode() == recording.encode()) return;
    model_.setRecordingSettings(recording);
}

} // namespace kestrin
