#pragma once

#include "models/capture/AudioPreview.h"

#include <memory>
#include <vector>

namespace kestrin {

// An audio input of a given number of channels with its settings held in
// memory, for drawing the channel views in the gallery without a sound
// server. It keeps the preview's channels and recorded positions as the
// recording engine would. Main thread.
class AudioChannelsFixture : public AudioPreviewRecordingModel {
public:
    explicit AudioChannelsFixture(int channels);

    AudioPreview& preview() { return *preview_; }
    std::vector<CaptureDeviceAudioChannel>& channels() { return channels_; }
    const std::vector<int>& order() const { return order_; }
    // Levels in dBFS by channel index, with the peak held from now.
    void setLevels(const std::vector<float>& levels);
    void setTimecodeChannel(int channel);
    // Republishes the channel states after a change to channels().
    void publish();
    // Makes the channel objects anew, as a new input would (names are read then).
    void rebuild();

    std::vector<int> audioChannelOrder() const override;
    std::vector<QString> audioChannelNames() const override;
    std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool enabled) override;
    void setAudioChannelLevel(std::int64_t index, float volume) override;
    std::optional<QString> setAudioChannelName(const QString& name, std::int64_t index) override;
    void setAudioChannelOrder(const std::vector<int>& order) override;
    void rebuildAudioChannelRendering() override;

private:
    static constexpr double heldFor = 3600; // seconds
    std::vector<AudioChannelReport> reports() const;
    std::unique_ptr<AudioPreview> preview_;
    std::vector<CaptureDeviceAudioChannel> channels_;
    std::vector<int> order_;
    std::vector<float> levels_;
    std::int64_t generation_ = 0;
};

} // namespace kestrin
