#include "models/recording/RecordingSettingsDocument.h"

#include "models/recording/Recording.h"

namespace kestrin {

namespace {

VideoFormat withoutRate(const Recording& recording) {
    // No resolution chosen: the device takes the default one.
    const bool none = recording.resolution == VideoDimensions{0, 0};
    return {none ? Recording::defaultResolution : recording.resolution, std::nullopt};
}

} // namespace

// A changed choice reaches the device through the document's hand-over; one
// already stored is saved and asked for here, so the device is asked exactly once.
void RecordingSettingsDocument::selectVideoFormat(const VideoFormat& format) {
    Recording edited = recording();
    if (!edited.selectVideoFormat(format)) {
        scheduleSave();
        return applyRecordingVideoChange(format);
    }
    setRecording(std::move(edited));
}

void RecordingSettingsDocument::resetFrameRate() {
    Recording edited = recording();
    if (!edited.resetFrameRate()) {
        scheduleSave();
        return applyRecordingVideoChange(withoutRate(edited));
    }
    setRecording(std::move(edited));
}

void RecordingSettingsDocument::clearAudioFormat() {
    Recording edited = recording();
    if (!edited.clearAudioFormat()) {
        scheduleSave();
        return applyRecordingAudioChange(std::nullopt);
    }
    setRecording(std::move(edited));
}

} // namespace kestrin
