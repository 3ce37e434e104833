#pragma once

namespace kestrin {

struct Recording;

// The show document as the recording screen edits its recording settings:
// setRecording stores them, schedules a save (not immediately, marked as
// needing one) and hands them to the recording model. Main thread.
class RecordingSettingsDocument {
public:
    virtual ~RecordingSettingsDocument() = default;
    virtual const Recording& recording() const = 0;
    virtual void setRecording(Recording recording) = 0;
};

} // namespace kestrin
