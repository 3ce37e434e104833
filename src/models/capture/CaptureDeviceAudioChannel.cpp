#include "models/capture/CaptureDeviceAudioChannel.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/CaptureTexts.h"

#include <algorithm>

namespace kestrin {

QString AudioDeviceChannelSettings::defaultChannelName(std::size_t index) {
    return Texts::audioPreviewChannelNameDefault(static_cast<std::int64_t>(index) + 1).resolved();
}

std::vector<CaptureDeviceAudioChannel>
AudioDeviceChannelSettings::withDefaultChannelNames(std::vector<CaptureDeviceAudioChannel> channels) {
    for (std::size_t index = 0; index < channels.size(); ++index) {
        if (channels[index].name.isEmpty()) {
            channels[index].name = defaultChannelName(index);
        }
    }
    return channels;
}

void AudioDeviceChannelSettings::adapted(int channelCount, int enabledCount) {
    for (int index = static_cast<int>(retainedChannels.size()); index < channelCount; ++index) {
        retainedChannels.push_back({index < enabledCount, 1.0f, defaultChannelName(static_cast<std::size_t>(index))});
    }
    deliveredChannelCount = std::max(channelCount, 0);
}

void to_json(stored::Json& json, const CaptureDeviceAudioChannel& channel) {
    json = stored::Json::object();
    json["enabled"] = channel.isEnabled;
    json["level"] = stored::number(channel.level, "level");
    json["name"] = channel.name.toStdString();
}

void from_json(const stored::Json& json, CaptureDeviceAudioChannel& channel) {
    stored::toObject(json, "channel");
    CaptureDeviceAudioChannel read;
    read.isEnabled = stored::toBool(stored::require(json, "enabled"), "enabled");
    read.level = stored::toFloat(stored::require(json, "level"), "level");
    if (const auto* name = stored::find(json, "name")) {
        read.name = QString::fromStdString(stored::toString(*name, "name"));
    }
    channel = read;
}

void to_json(stored::Json& json, const AudioDeviceChannelSettings& settings) {
    json = stored::Json::object();
    json["channels"] = settings.retainedChannels;
    json["deliveredChannelCount"] = settings.deliveredChannelCount;
    json["order"] = settings.order;
}

void from_json(const stored::Json& json, AudioDeviceChannelSettings& settings) {
    stored::toObject(json, "channel settings");
    AudioDeviceChannelSettings read;
    for (const auto& channel : stored::toArray(stored::require(json, "channels"), "channels")) {
        read.retainedChannels.push_back(channel.get<CaptureDeviceAudioChannel>());
    }
    read.retainedChannels = AudioDeviceChannelSettings::withDefaultChannelNames(std::move(read.retainedChannels));
    const auto count = static_cast<std::int64_t>(read.retainedChannels.size());
    if (const auto* delivered = stored::find(json, "deliveredChannelCount")) {
        const auto value = stored::toInteger(*delivered, "deliveredChannelCount", INT64_MIN, INT64_MAX);
        read.deliveredChannelCount = static_cast<int>(std::clamp<std::int64_t>(value, 0, count));
    } else {
        read.deliveredChannelCount = static_cast<int>(count);
    }
    // An index outside the retained channels, or one seen before, would make
    // the channel map read a channel that is not there or record one twice.
    std::vector<bool> seen(read.retainedChannels.size(), false);
    for (const auto& entry : stored::toArray(stored::require(json, "order"), "order")) {
        const auto index = stored::toInteger(entry, "order", INT64_MIN, INT64_MAX);
        if (index < 0 || index >= count || seen[static_cast<std::size_t>(index)]) {
            continue;
        }
        seen[static_cast<std::size_t>(index)] = true;
        read.order.push_back(static_cast<int>(index));
    }
    settings = std::move(read);
}

} // namespace kestrin
