#pragma once

#include "foundation/StoredJson.h"
#include "models/capture/CaptureFramework.h"

#include <QString>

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
    int channelsPerFrame = 0;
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

// "framework", "uniqueId" and, only with options, "options".
void to_json(stored::Json& json, const VideoCaptureDevice& device);
void from_json(const stored::Json& json, VideoCaptureDevice& device);
void to_json(stored::Json& json, const AudioCaptureDevice& device);
void from_json(const stored::Json& json, AudioCaptureDevice& device);

} // namespace kestrin
