#include "models/capture/AudioPreview.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/CaptureTexts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrin {

void AudioLevelsStore::update(const std::vector<float>& levels, double now, double blockDuration) {
    const std::lock_guard guard(lock_);
    // NaN fails the comparison and counts as no length.
    const double length = blockDuration > 0 ? std::min(blockDuration, longestBlock) : 0.0;
    // A source may hand a long block over in pieces, all at once: a piece that
    // comes well within the previous one's length continues its block. A
    // steady source's pieces come a length apart and start afresh, so a clock
    // running a little fast never piles up.
    const bool continues = freshUntil_ && lastArrival_ && now - *lastArrival_ < lastLength_ / 2;
    freshUntil_ = std::min((continues ? std::max(*freshUntil_, now) : now) + length, now + longestBlock);
    lastArrival_ = now;
    lastLength_ = length;
    const std::size_t n = std::min(levels.size(), storage_.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto& entry = storage_[i];
        entry.current = levels[i];
        if (levels[i] >= entry.peak || now >= entry.peakHoldUntil) {
            entry.peak = levels[i];
            entry.peakHoldUntil = now + peakHold;
        }
    }
}

AudioLevelsStore::Channel AudioLevelsStore::channel(std::int64_t index) const {
    const std::lock_guard guard(lock_);
    if (index < 0 || static_cast<std::size_t>(index) >= storage_.size()) {
        return {};
    }
    return storage_[static_cast<std::size_t>(index)];
}

AudioLevelsStore::Channel AudioLevelsStore::channel(std::int64_t index, double now) const {
    const std::lock_guard guard(lock_);
    if (index < 0 || static_cast<std::size_t>(index) >= storage_.size()) {
        return {};
    }
    Channel entry = storage_[static_cast<std::size_t>(index)];
    if (!freshUntil_ || now - *freshUntil_ > staleAfter) entry.current = AudioSampleLayout::silenceLevel;
    return entry;
}

std::size_t AudioLevelsStore::count() const {
    const std::lock_guard guard(lock_);
    return storage_.size();
}

void AudioLevelsStore::reset(std::size_t count) {
    const std::lock_guard guard(lock_);
    storage_.assign(count, Channel{});
    freshUntil_.reset();
    lastArrival_.reset();
}

QString formattedChannelNumber(std::int64_t number, int digits) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(static_cast<qlonglong>(std::llabs(number)));
    const QString zero = locale.zeroDigit();
    while (text.size() / zero.size() < digits) {
        text.prepend(zero);
    }
    return number < 0 ? locale.negativeSign() + text : text;
}

AudioPreviewChannel::AudioPreviewChannel(AudioPreview* preview, std::int64_t id, QString name, bool enabled,
                                         std::set<TimecodeFormat> usedForTimecode, float volume)
    : audioPreview_(preview), id_(id), name_(std::move(name)), enabled_(enabled),
      usedForTimecode_(std::move(usedForTimecode)), volume_(volume), volumeSliderValue_(std::fabs(3.0 - volume)) {}

void AudioPreviewChannel::setOutputIndex(std::optional<std::int64_t> index) {
    if (index == outputIndex_) {
        return;
    }
    outputIndex_ = index;
    Q_EMIT outputIndexChanged();
}

void AudioPreviewChannel::setName(const QString& name) {
    if (name == name_) {
        return;
    }
    name_ = name;
    Q_EMIT nameChanged();
    if (!isSyncingName_ && audioPreview_) {
        audioPreview_->renameChannel(*this, name);
    }
}

void AudioPreviewChannel::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Q_EMIT enabledChanged();
    if (!isSyncingEnabled_ && audioPreview_) {
        audioPreview_->setChannelEnabled(*this, enabled, true);
    }
}

void AudioPreviewChannel::setUsedForTimecode(std::set<TimecodeFormat> formats) {
    if (formats == usedForTimecode_) {
        return;
    }
    usedForTimecode_ = std::move(formats);
    Q_EMIT usedForTimecodeChanged();
}

void AudioPreviewChannel::setVolume(float volume) {
    // A NaN always counts as a change.
    if (volume == volume_) {
        return;
    }
    volume_ = volume;
    Q_EMIT volumeChanged();
}

void AudioPreviewChannel::setVolumeSliderValue(double value) {
    if (value != volumeSliderValue_) {
        volumeSliderValue_ = value;
        Q_EMIT volumeSliderValueChanged();
    }
    const auto volume = static_cast<float>(std::round(std::fabs(3.0 - value) * 10.0) / 10.0);
    if (volume == volume_) {
        return;
    }
    setVolume(volume);
    if (audioPreview_ && audioPreview_->recordingModel()) {
        const auto& channels = audioPreview_->channels();
        for (std::size_t position = 0; position < channels.size(); ++position) {
            if (channels[position]->id() == id_) {
                audioPreview_->recordingModel()->setAudioChannelLevel(static_cast<std::int64_t>(position), volume);
                break;
            }
        }
    }
}

void AudioPreviewChannel::setVolumeChangeInProgress(bool inProgress) {
    if (inProgress == volumeChangeInProgress_) {
        return;
    }
    volumeChangeInProgress_ = inProgress;
    Q_EMIT volumeChangeInProgressChanged();
}

int AudioPreviewChannel::numberWidth() const {
    if (!audioPreview_) {
        return 2;
    }
    const auto count = static_cast<std::int64_t>(audioPreview_->channels().size());
    return std::max(2, static_cast<int>(QString::number(count).size()));
}

QString AudioPreviewChannel::numberLabel(bool withOutputPosition) const {
    const int width = numberWidth();
    const QString number = formattedChannelNumber(id_ + 1, width);
    if (!withOutputPosition) {
        return number;
    }
    if (outputIndex_) {
        return number + QChar(0x2192) + formattedChannelNumber(*outputIndex_ + 1, width);
    }
    return number + QChar(0x2192) + QString(width - 1, QChar(0x2007)) + QChar(0x2012);
}

QString AudioPreviewChannel::numberHelp(bool withOutputPosition) const {
    if (!withOutputPosition) {
        return Texts::audioChannelNumberHelp(id_ + 1).resolved();
    }
    if (!outputIndex_) {
        return Texts::audioChannelNumberNotRecordedHelp(id_ + 1).resolved();
    }
    return Texts::audioChannelNumberTrackHelp(id_ + 1, *outputIndex_ + 1).resolved();
}

void AudioPreviewChannel::refresh(std::optional<std::int64_t> outputPosition, float volume) {
    if (!volumeChangeInProgress_ && volume != volume_) {
        setVolume(volume);
        setVolumeSliderValue(std::fabs(3.0 - static_cast<double>(volume)));
    }
    if (enabled_ != outputPosition.has_value()) {
        isSyncingEnabled_ = true;
        setEnabled(outputPosition.has_value());
        isSyncingEnabled_ = false;
    }
    setOutputIndex(outputPosition);
}

AudioPreview::AudioPreview(QObject* parent) : QObject(parent) {}

void AudioPreview::setRecordingModel(AudioPreviewRecordingModel* model) {
    if (model == recordingModel_) {
        return;
    }
    recordingModel_ = model;
    Q_EMIT recordingModelChanged();
}

void AudioPreview::setTimecodeFormatChannelIndexes(TimecodeMap map) {
    if (map == timecodeFormatChannelIndexes_) {
        return;
    }
    timecodeFormatChannelIndexes_ = std::move(map);
    Q_EMIT timecodeFormatChannelIndexesChanged();
}

AudioPreview::ChannelList AudioPreview::orderedChannels() const {
    const auto stored = recordingModel_ ? recordingModel_->audioChannelOrder() : std::vector<int>{};
    ChannelList ordered;
    for (const int index : AudioDeviceChannelSettings::sanitizedOrder(stored, static_cast<int>(channels_.size()))) {
        ordered.push_back(channels_[static_cast<std::size_t>(index)]);
    }
    return ordered;
}

bool AudioPreview::hasDefaultOrder() const {
    const auto ordered = orderedChannels();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i]->id() != channels_[i]->id()) {
            return false;
        }
    }
    return true;
}

void AudioPreview::updateChannels(const std::optional<std::vector<AudioChannelReport>>& reports,
                                  std::int64_t generation, bool force) {
    if (!force && generation < minimumGeneration()) {
        return;
    }
    if (!reports) {
        if (!channels_.empty()) {
            channels_.clear();
            Q_EMIT channelsChanged();
        }
        if (levels_.count() != 0) {
            levels_.reset(0);
        }
        const std::lock_guard guard(gateLock_);
        dispatchGate_ = {};
        return;
    }
    const auto n = reports->size();
    if (n == channels_.size()) {
        std::set<int> recorded;
        for (std::size_t i = 0; i < n; ++i) {
            if ((*reports)[i].recorded) {
                recorded.insert(static_cast<int>(i));
            }
        }
        const auto order = recordingModel_ ? recordingModel_->audioChannelOrder() : std::vector<int>{};
        const auto positions = AudioDeviceChannelSettings::positions(
            static_cast<int>(n), AudioDeviceChannelSettings::sanitizedOrderFiltered(order, recorded, static_cast<int>(n)));
        for (std::size_t i = 0; i < n; ++i) {
            const auto position = positions[i] ? std::optional<std::int64_t>(*positions[i]) : std::nullopt;
            channels_[i]->refresh(position, (*reports)[i].volume);
        }
        return;
    }
    const auto names = recordingModel_ ? recordingModel_->audioChannelNames() : std::vector<QString>{};
    ChannelList built;
    built.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::set<TimecodeFormat> timecode;
        for (const auto& [format, indexes] : timecodeFormatChannelIndexes_) {
            if (indexes.contains(static_cast<std::int64_t>(i))) {
                timecode.insert(format);
            }
        }
        const QString name = i < names.size() ? names[i] : AudioDeviceChannelSettings::defaultChannelName(i);
        built.push_back(std::make_shared<AudioPreviewChannel>(this, static_cast<std::int64_t>(i), name,
                                                              (*reports)[i].recorded, std::move(timecode),
                                                              (*reports)[i].volume));
    }
    channels_ = std::move(built);
    Q_EMIT channelsChanged();
    if (levels_.count() != n) {
        levels_.reset(n);
    }
}

bool AudioPreview::shouldDispatchLevels(const std::vector<AudioChannelReport>& reports, double now) {
    // FNV-1a over the count, each recorded flag and each volume in hundredths.
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    };
    mix(reports.size());
    for (const auto& report : reports) {
        mix(report.recorded ? 1 : 0);
        const double hundredths = static_cast<double>(report.volume) * 100.0;
        // A volume that is not a number or out of range hashes as its own mark, never through lround.
        mix(std::isfinite(hundredths) && std::fabs(hundredths) < 9e18 ? static_cast<std::uint64_t>(std::llround(hundredths))
                                                                     : 0x7FF8000000000001ull);
    }
    const auto signature = static_cast<std::int64_t>(hash);
    const std::lock_guard guard(gateLock_);
    if (!dispatchGate_.hasSignature || signature != dispatchGate_.lastSignature) {
        dispatchGate_ = {signature, now, true};
        return true;
    }
    if (now - dispatchGate_.lastDispatchAt >= levelDispatchInterval) {
        dispatchGate_.lastDispatchAt = now;
        return true;
    }
    return false;
}

std::optional<std::size_t> AudioPreview::position(const AudioPreviewChannel& channel) const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i]->id() == channel.id()) {
            return i;
        }
    }
    return std::nullopt;
}

void AudioPreview::setChannelEnabled(const AudioPreviewChannel& channel, bool enabled, bool log) {
    const auto found = position(channel);
    if (!found) {
        return;
    }
    if (log) {
        Log::audioChannelOutputToggled(static_cast<std::int64_t>(*found), channel.name().toStdString(), enabled);
    }
    if (recordingModel_ && recordingModel_->setAudioChannelEnabled(static_cast<std::int64_t>(*found), enabled)) {
        recordingModel_->rebuildAudioChannelRendering();
    }
}

void AudioPreview::restoreDefaultOrder() {
    if (!recordingModel_) {
        return;
    }
    std::vector<int> natural(channels_.size());
    for (std::size_t i = 0; i < natural.size(); ++i) {
        natural[i] = static_cast<int>(i);
    }
    recordingModel_->setAudioChannelOrder(natural);
}

void AudioPreview::moveChannels(const std::set<int>& positions, int destination) {
    if (!recordingModel_) {
        return;
    }
    std::vector<int> order;
    for (const auto& channel : orderedChannels()) {
        order.push_back(static_cast<int>(channel->id()));
    }
    if (const auto moved = AudioDeviceChannelSettings::movedOrder(positions, destination, order)) {
        recordingModel_->setAudioChannelOrder(*moved);
    }
}

void AudioPreview::renameChannel(AudioPreviewChannel& channel, const QString& name) {
    const auto found = position(channel);
    if (!found || !recordingModel_) {
        return;
    }
    const auto stored = recordingModel_->setAudioChannelName(name, static_cast<std::int64_t>(*found));
    if (stored && *stored != channel.name()) {
        // Sync without sending it back.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        };
        channel.isSyncingName_ = true;
        const Guard guard{channel.isSyncingName_};
        channel.setName(*stored);
    }
}

void AudioPreview::setTimecodeChannels(const std::optional<TimecodeMap>& map) {
    setTimecodeFormatChannelIndexes(map.value_or(TimecodeMap{}));
    for (const auto& [format, indexes] : timecodeFormatChannelIndexes_) {
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            auto formats = channels_[i]->usedForTimecode();
            if (indexes.contains(static_cast<std::int64_t>(i))) {
                formats.insert(format);
            } else {
                formats.erase(format);
            }
            channels_[i]->setUsedForTimecode(std::move(formats));
        }
    }
}

} // namespace kestrin
