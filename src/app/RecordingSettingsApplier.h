#pragma once

#include "models/recording/RecordingSettingsStore.h"
#include "models/recording/RecordingSettingsTarget.h"

namespace kestrin {

class PortableSettings;
class RecordingModel;

// The recording model as the target of the show's recording settings. Main thread.
class RecordingSettingsApplier : public RecordingSettingsTarget, public RecordingSettingsStore {
public:
    explicit RecordingSettingsApplier(RecordingModel& model) : model_(model) {}
    void applyRecordingSettings(const Recording& recording) override;
    std::optional<Resolution> activeVideoCaptureResolution() const override { return activeResolution_; }
    // Follows the recording model's frame size; the coordinator tells it.
    void setActiveVideoCaptureResolution(const Resolution& resolution) { activeResolution_ = resolution; }

    // ---- Device and format application ----
    // The document whose chosen formats follow what the devices applied;
    // none leaves them alone.
    void setPortableSettings(PortableSettings* settings) { settings_ = settings; }
    void reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested) override;
    void reconcileAudioFormat(const std::optional<AudioFormat>& applied,
                              const std::optional<AudioFormat>& requested) override;
    void clearVideoFormat() override;
    void clearAudioFormat() override;
    void adoptResolution(const VideoDimensions& frameSize) override;
    // ---- End of device and format application ----

private:
    // Stores settings that follow the device without asking the device for them.
    void storeFollowingDevice(Recording recording);
    RecordingModel& model_;
    std::optional<Resolution> activeResolution_;
    PortableSettings* settings_ = nullptr;
    bool followingDevice_ = false;
};

} // namespace kestrin
