#pragma once

#include "models/capture/AudioPreview.h"
#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDeviceAudioChannel.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class RecordingAudioSteps;
class RecordingModel;

// The operator's per-device channel choices (stored in the device settings'
// audio configuration), the live rendering the intake applies to every audio
// buffer, and the preview of the channels' levels. Main thread; without
// device settings the getters answer empty lists and the setters change
// nothing. The steps themselves run on videoCaptureQueue().
class RecordingAudioChannels {
public:
    explicit RecordingAudioChannels(RecordingModel& model);
    ~RecordingAudioChannels();
    RecordingAudioChannels(const RecordingAudioChannels&) = delete;
    RecordingAudioChannels& operator=(const RecordingAudioChannels&) = delete;

    RecordingAudioSteps& audioSteps() const { return *audioSteps_; }
    AudioPreview& audioPreview() const { return *audioPreview_; }

    std::vector<QString> audioChannelNames() const;
    std::optional<QString> setAudioChannelName(std::int64_t index, const QString& name);
    std::vector<int> audioChannelOrder() const;
    void setAudioChannelOrder(const std::vector<int>& order);
    void setAudioChannelLevel(std::int64_t index, float level);
    std::optional<CaptureDeviceAudioChannel> storeAudioChannelLevel(std::int64_t index, float level);
    // Does not rebuild the rendering; callers rebuild afterwards.
    std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool enabled);
    void rebuildAudioChannelRendering();
    void updateDeliveredAudioChannelCount(int count);
    void applyAudioCodec(RecordingAudioCodec codec);
    // What the intake found in a newly analysed audio format.
    void observeAudioInputFormat(int channels, double sampleRate, int bits, bool isFloat,
                                 const std::optional<QString>& layout);
    bool didLogUnavailableAudioChannels() const { return didLogUnavailableAudioChannels_; }
    // With each audio device applied and each recording started, a device
    // that lacks the chosen channels is logged again.
    void forgetLoggedUnavailableAudioChannels() { didLogUnavailableAudioChannels_ = false; }

private:
    RecordingModel& model_;
    std::shared_ptr<AudioPreview> audioPreview_;
    std::shared_ptr<RecordingAudioSteps> audioSteps_;
    bool didLogUnavailableAudioChannels_ = false;
};

} // namespace kestrin
