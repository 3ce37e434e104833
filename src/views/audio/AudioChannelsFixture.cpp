#include "views/audio/AudioChannelsFixture.h"

#include "models/recording/MovieWriter.h"

namespace kestrin {

AudioChannelsFixture::AudioChannelsFixture(int channels) : preview_(std::make_unique<AudioPreview>()) {
    for (int i = 0; i < channels; ++i) {
        channels_.push_back({true, 1.0f, AudioDeviceChannelSettings::defaultChannelName(std::size_t(i))});
        order_.push_back(i);
    }
    preview_->setRecordingModel(this);
    publish();
    publish(); // the second pass gives each channel its recorded position
}

std::vector<AudioChannelReport> AudioChannelsFixture::reports() const {
    std::vector<AudioChannelReport> list;
    for (const auto& channel : channels_) list.push_back({-60, channel.level, channel.isEnabled});
    return list;
}

void AudioChannelsFixture::publish() { preview_->updateChannels(reports(), ++generation_, true); }

void AudioChannelsFixture::rebuild() {
    preview_->updateChannels(std::nullopt, ++generation_, true);
    publish();
    publish();
    if (!levels_.empty()) setLevels(levels_);
}

void AudioChannelsFixture::setLevels(const std::vector<float>& levels) {
    levels_ = levels;
    // The fixture stands for a source that keeps sounding: its levels are
    // stamped ahead, so that they neither go silent nor drop their peaks
    // while a picture is taken.
    preview_->levels().update(levels, hostClockNow().seconds() + heldFor);
}

void AudioChannelsFixture::setTimecodeChannel(int channel) {
    preview_->setTimecodeChannels(AudioPreview::TimecodeMap{{AudioPreviewChannel::TimecodeFormat::ltc, {channel}}});
}

std::vector<int> AudioChannelsFixture::audioChannelOrder() const {
    return AudioDeviceChannelSettings::sanitizedOrder(order_, int(channels_.size()));
}

std::vector<QString> AudioChannelsFixture::audioChannelNames() const {
    std::vector<QString> names;
    for (const auto& channel : channels_) names.push_back(channel.name);
    return names;
}

std::optional<CaptureDeviceAudioChannel> AudioChannelsFixture::setAudioChannelEnabled(std::int64_t index, bool enabled) {
    if (index < 0 || index >= std::int64_t(channels_.size())) return std::nullopt;
    channels_[std::size_t(index)].isEnabled = enabled;
    return channels_[std::size_t(index)];
}

void AudioChannelsFixture::setAudioChannelLevel(std::int64_t index, float volume) {
    if (index >= 0 && index < std::int64_t(channels_.size())) channels_[std::size_t(index)].level = volume;
}

std::optional<QString> AudioChannelsFixture::setAudioChannelName(const QString& name, std::int64_t index) {
    if (index < 0 || index >= std::int64_t(channels_.size())) return std::nullopt;
    channels_[std::size_t(index)].name = name;
    return name;
}

void AudioChannelsFixture::setAudioChannelOrder(const std::vector<int>& order) {
    order_ = order;
    rebuildAudioChannelRendering();
}

void AudioChannelsFixture::rebuildAudioChannelRendering() { publish(); }

} // namespace kestrin
