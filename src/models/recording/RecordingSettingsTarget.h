#pragma once

namespace kestrin {

struct Recording;

// Where the show document hands its recording settings after a change: the
// running recording model and what follows the sleep option. Main thread.
class RecordingSettingsTarget {
public:
    virtual ~RecordingSettingsTarget() = default;
    virtual void applyRecordingSettings(const Recording& recording) = 0;
};

} // namespace kestrin
