#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/VideoFormat.h"

#include <optional>

namespace kestrin {

// Where the recording model reconciles the show's chosen formats with what a
// device applied: the settings document implements it (it saves and hands the
// settings back to the model). What follows a device is not asked of the
// device again; a cleared choice asks it for its default. Main thread.
class RecordingSettingsStore {
public:
    virtual ~RecordingSettingsStore() = default;
    // Recording::reconcileVideoFormat / reconcileAudioFormat on the stored
    // settings; saved when something changed.
    virtual void reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested) = 0;
    virtual void reconcileAudioFormat(const std::optional<AudioFormat>& applied,
                                      const std::optional<AudioFormat>& requested) = 0;
    // No resolution (0 x 0) and no frame rate chosen; every widget is laid out again.
    virtual void clearVideoFormat() = 0;
    // No audio format chosen.
    virtual void clearAudioFormat() = 0;
    // The frames arrive in this size: it becomes the chosen resolution (saved)
    // when its dimensions differ. Nothing is asked of the device for it.
    virtual void adoptResolution(const VideoDimensions& frameSize) = 0;
};

} // namespace kestrin
