#pragma once

#include "models/layout/composition/Resolution.h"

#include <optional>

namespace kestrin {

struct Recording;

// Where the show document hands its recording settings after a change: the
// running recording model and what follows the sleep option. Main thread.
class RecordingSettingsTarget {
public:
    virtual ~RecordingSettingsTarget() = default;
    virtual void applyRecordingSettings(const Recording& recording) = 0;
    // The size the camera delivers now; none before its first frame. A new
    // or opened document activates the default composition of that size.
    virtual std::optional<Resolution> activeVideoCaptureResolution() const { return std::nullopt; }
};

} // namespace kestrin
