#include "app/RecordingSettingsApplier.h"

#include "models/recording/RecordingModel.h"

namespace kestrin {

void RecordingSettingsApplier::applyRecordingSettings(const Recording& recording) {
    model_.setRecordingSettings(recording);
}

} // namespace kestrin
