#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/VideoFormat.h"

#include <optional>

namespace kestrin {

struct Recording;

// The show document as the recording screen edits its recording settings:
// setRecording stores them, schedules a save (not immediately, marked as
// needing one) and hands them to the recording model, which asks the device
// for a chosen format that changed. Main thread.
class RecordingSettingsDocument {
public:
    virtual ~RecordingSettingsDocument() = default;
    virtual const Recording& recording() const = 0;
    virtual void setRecording(Recording recording) = 0;
    // Has the recording model ask the device for the format, later on the
    // main thread; nothing is stored or saved. Nothing when the model is gone.
    virtual void applyRecordingVideoChange(const VideoFormat& format) = 0;
    // The audio twin; none returns the device to its own format.
    virtual void applyRecordingAudioChange(const std::optional<AudioFormat>& format) = 0;
    // Saves the document later (not immediately), marked as needing one.
    virtual void scheduleSave() = 0;

    // ---- The recording settings screen's format operations ----
    // Each stores a changed choice (saved and handed on); the device is
    // asked for the resulting format also when the choice was already stored,
    // and the document is saved then too.
    // The operator's format: its resolution and rate become the choice.
    void selectVideoFormat(const VideoFormat& format);
    // Gives up the chosen rate: the chosen resolution at the device's own rate.
    void resetFrameRate();
    // Gives up the chosen audio format: the device's own format.
    void clearAudioFormat();
};

} // namespace kestrin
