/*
 * Keeps one channel set-up per audio source in a map and a most-recent-first list of the same
 * keys. Edits read the current source's settings, build the next value, and go through
 * storeCurrentSettings when something differs; that is where the list is reordered, old sources
 * are dropped, the signals go out and a save is requested. Which source is current comes from the
 * owner given to setDeviceSettings, so without one reads give defaults and edits do nothing.
 * decode and encode move both collections to and from the stored object.
 */
#include "models/capture/AudioCaptureDeviceConfiguration.h"


#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace kestrin {

namespace {
// Stored field names, shared by decode and encode. Renaming one would leave values already saved
// under it unread.
constexpr const char* channelsKey = "audioCaptureDeviceChannels";
constexpr const char* byDeviceKey = "audioCaptureDeviceChannelsByDevice";
constexpr const char* recencyKey = "audioCaptureDeviceChannelRecency";

// Overwrites the retained channels with the new ones, appending beyond them.
std::vector<CaptureDeviceAudioChannel> merged(std::vector<CaptureDeviceAudioChannel> retained,
                                              const std::vector<CaptureDeviceAudioChannel>& channels) {
    // Channels past the end of the new list survive: retained A, B, C, D with new X, Y gives X, Y,
    // C, D. A source that delivers fewer channels for a while therefore gets its other set-ups
    // back later.
    for (std::size_t index = 0; index < channels.size(); ++index) {
        if (index < retained.size()) {
            retained[index] = channels[index];
        } else {
            retained.push_back(channels[index]);
        }
    }
    return retained;
}
} // namespace

AudioCaptureDeviceConfiguration::AudioCaptureDeviceConfiguration(QObject* parent) : QObject(parent) {}
AudioCaptureDeviceConfiguration::~AudioCaptureDeviceConfiguration() = default;

// The framework prefix keeps equal ids from two frameworks apart. The key is saved, so the
// framework's raw values must stay stable.
std::string AudioCaptureDeviceConfiguration::deviceKey(const AudioCaptureDevice& device) {
    return std::to_string(rawValue(device.framework)) + ":" + device.uniqueId.toStdString();
}


CaptureControl* AudioCaptureDeviceConfiguration::recordingModel() const {
    return deviceSettings_ ? deviceSettings_->captureControl() : nullptr;
}

std::optional<std::string> AudioCaptureDeviceConfiguration::currentDeviceKey() const {
    if (!deviceSettings_) {
        return std::nullopt;
    }
    return deviceKey(deviceSettings_->audioCaptureDevice());
}

// Returns a copy, and plain defaults both without an owner and for a source with no entry, so
// callers cannot tell these cases apart from the result.
AudioDeviceChannelSettings AudioCaptureDeviceConfiguration::currentSettings() const {
    const auto key = currentDeviceKey();
    if (!key) {
        return {};
    }
    const auto found = settingsByDevice_.find(*key);
    return found == settingsByDevice_.end() ? AudioDeviceChannelSettings{} : found->second;
}

std::vector<CaptureDeviceAudioChannel> AudioCaptureDeviceConfiguration::currentChannels() const {
    auto settings = currentSettings();
    // A negative count is raised to 0 before the cast, which would otherwise make it huge. The
    // smaller of the two sizes wins: 2 delivered of 4 retained gives the first 2, while 6
    // delivered of 4 retained gives 4, so resize does not invent channels.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.deliveredChannelCount, 0)),
                                             settings.retainedChannels.size());
    settings.retainedChannels.resize(count);
    return settings.retainedChannels;
}

void AudioCaptureDeviceConfiguration::storeCurrentSettings(std::vector<CaptureDeviceAudioChannel> retainedChannels,
                                                           int deliveredChannelCount, std::vector<int> order) {
    const auto key = currentDeviceKey();
    if (!key) {
        return;
    }
    settingsByDevice_[*key] = {std::move(retainedChannels), deliveredChannelCount, std::move(order)};
    // Removes every occurrence of the key, then puts it in front, so the current source is the
    // last one the limit could drop.
    deviceRecency_.erase(std::remove(deviceRecency_.begin(), deviceRecency_.end(), *key), deviceRecency_.end());
    deviceRecency_.insert(deviceRecency_.begin(), *key);
    // With 32 other sources listed, storing a new one makes 33 keys, and the last key's settings
    // go with it. The list is shortened only after the loop, which still reads the keys beyond the
    // limit.
    if (deviceRecency_.size() > maximumDevices) {
        for (auto it = deviceRecency_.begin() + maximumDevices; it != deviceRecency_.end(); ++it) {
            // A key cut here may still be named earlier in a decoded list with duplicates.
            if (std::find(deviceRecency_.begin(), deviceRecency_.begin() + maximumDevices, *it) ==
                deviceRecency_.begin() + maximumDevices) {
                settingsByDevice_.erase(*it);
            }
        }
        deviceRecency_.resize(maximumDevices);
    }
    // Emitted once both members agree, so a connected slot sees the map and the list in their
    // final state.
    Q_EMIT settingsByDeviceChanged();
    Q_EMIT deviceRecencyChanged();
    if (deviceSettings_) {
        deviceSettings_->scheduleSave();
    }
}

// Marks a known source as most recently used by storing its settings again unchanged. A source
// without settings gets no entry merely by being selected.
void AudioCaptureDeviceConfiguration::selectedDeviceChanged() {
    const auto key = currentDeviceKey();
    if (!key) {
        return;
    }
    const auto found = settingsByDevice_.find(*key);
    if (found == settingsByDevice_.end()) {
        return;
    }
    // A source already in front is left alone, which spares the signals and a save.
    if (deviceRecency_.empty() || deviceRecency_.front() != *key) {
        const auto existing = found->second;
        storeCurrentSettings(existing.retainedChannels, existing.deliveredChannelCount, existing.order);
    }
}

void AudioCaptureDeviceConfiguration::refreshEstimate() {
    if (auto* model = recordingModel()) {
        model->refreshRecordingTimeEstimate();
    }
}

void AudioCaptureDeviceConfiguration::setCurrentChannels(const std::vector<CaptureDeviceAudioChannel>& channels) {
    if (!currentDeviceKey()) {
        return;
    }
    for (const auto& channel : channels) {
        // A level JSON cannot hold would make every later save fail.
        if (!std::isfinite(channel.level)) {
            // One bad level rejects the whole call, so the stored channels are not partly updated.
            return;
        }
    }
    const auto current = currentSettings();
    const auto named = AudioDeviceChannelSettings::withDefaultChannelNames(channels);
    // The delivered count becomes the length of the list passed in, even when more channels stay
    // retained: 2 channels over 4 retained stores 4 with a count of 2.
    AudioDeviceChannelSettings next{merged(current.retainedChannels, named), static_cast<int>(named.size()),
                                    current.order};
    if (next == current) {
        return;
    }
    storeCurrentSettings(std::move(next.retainedChannels), next.deliveredChannelCount, std::move(next.order));
    refreshEstimate();
}

std::optional<QString> AudioCaptureDeviceConfiguration::renameChannel(const QString& name, int index) {
    auto channels = currentChannels();
    // Checked against the delivered channels, so a retained channel that is not delivered now
    // cannot be renamed.
    if (index < 0 || static_cast<std::size_t>(index) >= channels.size()) {
        return std::nullopt;
    }
    channels[static_cast<std::size_t>(index)].name = name;
    // Runs after the new name is set, and the result is read from this list, so the caller gets
    // the name as it was stored rather than as it was typed.
    channels = AudioDeviceChannelSettings::withDefaultChannelNames(std::move(channels));
    const auto current = currentSettings();
    AudioDeviceChannelSettings next{merged(current.retainedChannels, channels), static_cast<int>(channels.size()),
                                    current.order};
    if (!(next == current)) {
        storeCurrentSettings(std::move(next.retainedChannels), next.deliveredChannelCount, std::move(next.order));
    }
    return channels[static_cast<std::size_t>(index)].name;
}

void AudioCaptureDeviceConfiguration::updateDeliveredChannelCount(int count, int enabledCount) {
    if (!currentDeviceKey()) {
        return;
    }
    auto settings = currentSettings();
    // An equal count changes nothing, whatever enabledCount says, so the existing channel choices
    // stay as they are.
    if (count == settings.deliveredChannelCount) {
        return;
    }
    settings.adapted(count, enabledCount);
    storeCurrentSettings(std::move(settings.retainedChannels), settings.deliveredChannelCount,
                         std::move(settings.order));
    refreshEstimate();
}

std::unique_ptr<AudioCaptureDeviceConfiguration> AudioCaptureDeviceConfiguration::decode(
    const stored::Json& object, const AudioCaptureDevice& device) {
    auto configuration = std::make_unique<AudioCaptureDeviceConfiguration>();
    auto& byDevice = configuration->settingsByDevice_;
    if (const auto* stored = stored::find(object, byDeviceKey)) {
        for (const auto& [key, value] : stored::toObject(*stored, byDeviceKey).items()) {
            byDevice[key] = value.get<AudioDeviceChannelSettings>();
        }
    }
    // The older single list is used only when no per-source entry was read, and is credited to the
    // given device. Two channels become a count of 2 with order 0, 1.
    if (byDevice.empty()) {
        if (const auto* legacy = stored::find(object, channelsKey)) {
            std::vector<CaptureDeviceAudioChannel> channels;
            for (const auto& channel : stored::toArray(*legacy, channelsKey)) {
                channels.push_back(channel.get<CaptureDeviceAudioChannel>());
            }
            if (!channels.empty()) {
                std::vector<int> order(channels.size());
                std::iota(order.begin(), order.end(), 0);
                // Taken before the channels are moved from in the braces below, where the first
                // element is evaluated first.
                const int count = static_cast<int>(channels.size());
                byDevice[deviceKey(device)] = {AudioDeviceChannelSettings::withDefaultChannelNames(std::move(channels)),
                                               count, std::move(order)};
            }
        }
    }
    std::vector<std::string> recency;
    std::set<std::string> named;
    if (const auto* stored = stored::find(object, recencyKey)) {
        for (const auto& entry : stored::toArray(*stored, recencyKey)) {
            auto key = stored::toString(entry, recencyKey);
            // Keys without settings are skipped. The key goes into named before the move empties
            // it.
            if (byDevice.count(key)) {
                named.insert(key);
                recency.push_back(std::move(key));
            }
        }
    }
    // std::map iterates in ascending byte order of the keys.
    for (const auto& [key, settings] : byDevice) {
        // Sources the stored list does not mention go to the end, as least recent. With settings
        // for 1:a and 1:b and a stored list of 1:b, the result is 1:b, 1:a.
        if (!named.count(key)) {
            recency.push_back(key);
        }
    }
    configuration->deviceRecency_ = std::move(recency);
    return configuration;
}

// Both collections are written whole. The older channel list covers the current source only and is
// empty when no owner is set.
void AudioCaptureDeviceConfiguration::encode(stored::Json& object) const {
    stored::Json byDevice = stored::Json::object();
    for (const auto& [key, settings] : settingsByDevice_) {
        byDevice[key] = settings;
    }
    object[byDeviceKey] = std::move(byDevice);
    object[recencyKey] = deviceRecency_;
    // The older form, for builds that read only the current channels.
    object[channelsKey] = currentChannels();
}

} // namespace kestrin
