#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <vector>

namespace kestrin {

// One audio channel of a source.
struct CaptureDeviceAudioChannel {
    bool isEnabled = false;
    float level = 0;
    QString name;
    friend bool operator==(const CaptureDeviceAudioChannel&, const CaptureDeviceAudioChannel&) = default;
};

// The channel set-up of one source: every channel it has delivered so far,
// how many it delivers now, and the recording order.
struct AudioDeviceChannelSettings {
    std::vector<CaptureDeviceAudioChannel> retainedChannels;
    int deliveredChannelCount = 0;
    std::vector<int> order;

    // Empty names become "Channel N" (1-based position).
    static std::vector<CaptureDeviceAudioChannel> withDefaultChannelNames(std::vector<CaptureDeviceAudioChannel> channels);
    // The default name of the channel at a 0-based index.
    static QString defaultChannelName(std::size_t index);
    // A new delivered count; missing channels are appended, the first
    // enabledCount of all channels enabled when new.
    void adapted(int channelCount, int enabledCount);

    friend bool operator==(const AudioDeviceChannelSettings&, const AudioDeviceChannelSettings&) = default;
};

// "enabled", "level", "name" (absent name reads as empty).
void to_json(stored::Json& json, const CaptureDeviceAudioChannel& channel);
void from_json(const stored::Json& json, CaptureDeviceAudioChannel& channel);
// "channels", "deliveredChannelCount", "order". Reading fills default names,
// clamps the count to the channels and drops order indices that are out of
// range or repeated.
void to_json(stored::Json& json, const AudioDeviceChannelSettings& settings);
void from_json(const stored::Json& json, AudioDeviceChannelSettings& settings);

} // namespace kestrin
