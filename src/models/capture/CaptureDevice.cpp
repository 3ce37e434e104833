/*
 * Converts the selected video and audio devices to and from stored JSON, and gives the label for a
 * channel count. Both readers go the same way: check that the value is an object, read framework
 * and unique id through the shared helpers, then the optional options, and assign the result last.
 * The audio pair differs only in the extra channel count.
 */
#include "models/capture/CaptureDevice.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>
#include <climits>

namespace kestrin {

QString AudioCaptureDeviceOptions::channelCountLabel(std::int64_t count) {
    return count == 0 ? localized("RECORDING_COMMON_AUDIO_CHANNELS_ALL_LABEL") : QString::number(count);
}

namespace {
// Any integer is accepted; one that names no other framework is avFoundation.
CaptureFramework readFramework(const stored::Json& object) {
    const auto raw = stored::toInteger(stored::require(object, "framework"), "framework", INT64_MIN, INT64_MAX);
    return raw == 2 ? CaptureFramework::blackmagic : raw == 3 ? CaptureFramework::ndi : CaptureFramework::avFoundation;
}

QString readText(const stored::Json& object, const char* key) {
    return QString::fromStdString(stored::toString(stored::require(object, key), key));
}
} // namespace

void to_json(stored::Json& json, const VideoCaptureDevice& device) {
    json = stored::Json::object();
    json["framework"] = device.framework;
    json["uniqueId"] = device.uniqueId.toStdString();
    // The key itself carries hasOptions: from_json sets the flag when it finds "options", so a
    // connection held while the flag is false is not stored.
    if (device.hasOptions) {
        json["options"] = {{"connection", device.options.connection.toStdString()}};
    }
}

void from_json(const stored::Json& json, VideoCaptureDevice& device) {
    stored::toObject(json, "videoCaptureDevice");
    // Filled apart from the caller's device, so a read that throws halfway leaves that device as
    // it was.
    VideoCaptureDevice read;
    read.framework = readFramework(json);
    read.uniqueId = readText(json, "uniqueId");
    if (const auto* options = stored::find(json, "options")) {
        read.hasOptions = true;
        read.options.connection = readText(stored::toObject(*options, "options"), "connection");
    }
    device = read;
}

void to_json(stored::Json& json, const AudioCaptureDevice& device) {
    json = stored::Json::object();
    json["framework"] = device.framework;
    json["uniqueId"] = device.uniqueId.toStdString();
    if (device.hasOptions) {
        json["options"] = {{"connection", device.options.connection.toStdString()},
                           {"channelsPerFrame", device.options.channelsPerFrame}};
    }
}

void from_json(const stored::Json& json, AudioCaptureDevice& device) {
    stored::toObject(json, "audioCaptureDevice");
    AudioCaptureDevice read;
    read.framework = readFramework(json);
    read.uniqueId = readText(json, "uniqueId");
    if (const auto* options = stored::find(json, "options")) {
        const auto& object = stored::toObject(*options, "options");
        read.hasOptions = true;
        read.options.connection = readText(object, "connection");
        // Any integer reads; one beyond what a count can hold here asks for as many as it can.
        const auto channels =
            stored::toInteger(stored::require(object, "channelsPerFrame"), "channelsPerFrame", INT64_MIN, INT64_MAX);
        // A plain cast could wrap to an unrelated count. With the clamp 3000000000 becomes
        // 2147483647, while 0 and negative values in range pass unchanged.
        read.options.channelsPerFrame = static_cast<int>(std::clamp<std::int64_t>(channels, INT_MIN, INT_MAX));
    }
    device = read;
}

} // namespace kestrin
