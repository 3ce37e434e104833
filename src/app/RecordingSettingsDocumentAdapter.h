#pragma once

#include "models/recording/RecordingSettingsDocument.h"
#include "models/settings/PortableSettings.h"

namespace kestrin {

class AppCoordinator;

// The show document as the recording screen writes its format choices:
// PortableSettings::setRecording saves and hands the settings on; the apply
// calls reach the coordinator's recording model. Main thread.
class RecordingSettingsDocumentAdapter : public RecordingSettingsDocument {
public:
    RecordingSettingsDocumentAdapter(PortableSettings& document, AppCoordinator& coordinator)
        : document_(document), coordinator_(coordinator) {}
    const Recording& recording() const override { return document_.recording(); }
    void setRecording(Recording recording) override { document_.setRecording(std::move(recording)); }
    void applyRecordingVideoChange(const VideoFormat& format) override;
    void applyRecordingAudioChange(const std::optional<AudioFormat>& format) override;
    void scheduleSave() override { document_.scheduleSave(); }

private:
    PortableSettings& document_;
    AppCoordinator& coordinator_;
};

} // namespace kestrin
