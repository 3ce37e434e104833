#pragma once

#include "models/recording/RecordingSettingsDocument.h"
#include "models/settings/PortableSettings.h"

namespace kestrin {

// The show document as the recording screen writes its format choices:
// PortableSettings::setRecording saves and hands the settings on. Main thread.
class RecordingSettingsDocumentAdapter : public RecordingSettingsDocument {
public:
    explicit RecordingSettingsDocumentAdapter(PortableSettings& document) : document_(document) {}
    const Recording& recording() const override { return document_.recording(); }
    void setRecording(Recording recording) override { document_.setRecording(std::move(recording)); }

private:
    PortableSettings& document_;
};

} // namespace kestrin
