#pragma once

#include "foundation/StoredJson.h"
#include "models/capture/CaptureFramework.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>

namespace kestrin {

struct VideoCaptureDeviceOptions {
    QString connection;
    friend bool operator==(const VideoCaptureDeviceOptions&, const VideoCaptureDeviceOptions&) = default;
};

// The selected camera or video source.
struct VideoCaptureDevice {
    CaptureFramework framework = CaptureFramework::avFoundation;
    QString uniqueId;
    bool hasOptions = false;
    VideoCaptureDeviceOptions options;
    friend bool operator==(const VideoCaptureDevice&, const VideoCaptureDevice&) = default;
};

struct AudioCaptureDeviceOptions {
    QString connection;
    int channelsPerFrame = 0; // 0 means every channel of the device

    // The localized all-channels text for 0, else the count.
    static QString channelCountLabel(std::int64_t count);
    friend bool operator==(const AudioCaptureDeviceOptions&, const AudioCaptureDeviceOptions&) = default;
};

// The selected audio source; uniqueId stays the same across unplugging.
struct AudioCaptureDevice {
    CaptureFramework framework = CaptureFramework::avFoundation;
    QString uniqueId;
    bool hasOptions = false;
    AudioCaptureDeviceOptions options;
    friend bool operator==(const AudioCaptureDevice&, const AudioCaptureDevice&) = default;
};

// The same device whatever its options (audio or video): framework and unique id.
template <class A, class B>
bool sameCaptureDevice(const A& a, const B& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

// "framework", "uniqueId" and, only with options, "options". Reading maps 2
// to blackmagic, 3 to ndi and every other integer to avFoundation.
void to_json(stored::Json& json, const VideoCaptureDevice& device);
void from_json(const stored::Json& json, VideoCaptureDevice& device);
void to_json(stored::Json& json, const AudioCaptureDevice& device);
void from_json(const stored::Json& json, AudioCaptureDevice& device);

} // namespace kestrin

// Both hash the framework and the unique id only.
template <>
struct std::hash<kestrin::VideoCaptureDevice> {
    std::size_t operator()(const kestrin::VideoCaptureDevice& d) const noexcept {
        return std::hash<QString>{}(d.uniqueId) * 31 + static_cast<std::size_t>(d.framework);
    }
};
template <>
struct std::hash<kestrin::AudioCaptureDevice> {
    std::size_t operator()(const kestrin::AudioCaptureDevice& d) const noexcept {
        return std::hash<QString>{}(d.uniqueId) * 31 + static_cast<std::size_t>(d.framework);
    }
};
