#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/VideoFormat.h"
#include "platform/SyntheticCamera.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kestrin {

// The capture session's size presets; on Linux a preset is usable when the
// camera lists a format of its size (low and high always are).
enum class SessionPreset { low, p320x240, p640x480, p1280x720, p1920x1080, p3840x2160, high };
SessionPreset sessionPreset(VideoDimensions dimensions);

// One usable format of a camera, with its rate ranges (the first preferred).
struct AVFVideoDeviceFormat {
    CaptureFormat format;
    VideoDimensions resolution;
    std::vector<FrameRateRange> frameRateRanges;
    bool isPreferred = false;
};

struct DiscoveredAVFVideoDevice {
    std::shared_ptr<const CaptureDevice> device;
    std::vector<AVFVideoDeviceFormat> formats;
};

struct AVFAudioDeviceFormat {
    CaptureFormat format;
    SampleRate sampleRate;
    BitDepth bitDepth;
    std::set<RecordingAudioCodec> isPreferredForCodecs;
};

// Devices the source never lists: in use elsewhere, or a Blackmagic device
// whose own source handles it.
bool isFilteredOut(const QString& localizedName, bool inUseByAnotherApplication);

// Whether the current device must be re-attached: it is listed again but is
// another object, or it went away and came back since the last refresh.
bool needsReattach(const std::shared_ptr<const CaptureDevice>& current,
                   const std::vector<std::shared_ptr<const CaptureDevice>>& filtered,
                   const std::set<QString>& disconnectedIds);

// Per distinct size (in first-seen order), every format of that size, the
// first of the most preferred subtype marked preferred.
std::vector<AVFVideoDeviceFormat> avfVideoFormats(const CaptureDevice& device);
// Deepest first; AAC prefers 48 kHz then a standard rate, linear PCM 96 kHz
// then a standard or high rate; else the first.
std::vector<AVFAudioDeviceFormat> avfAudioFormats(const CaptureDevice& device);

// The three-pass match: a preferred format offering exactly the requested
// range, then any that does, then the size's preferred format without a rate.
std::optional<std::pair<AVFVideoDeviceFormat, std::optional<FrameRate>>>
matchingDeviceFormat(const DiscoveredAVFVideoDevice& device, const VideoFormat& requested);

struct FrameDurationPlan {
    std::optional<MediaTime> minimum;
    std::optional<MediaTime> maximum;
    std::optional<FrameRate> frameRate;
};
FrameDurationPlan frameDurations(const AVFVideoDeviceFormat& format, const std::optional<FrameRate>& frameRate);

// The requested size when a format has it, else the first 1280x720, else the
// first format's; none when the device has no formats.
std::optional<std::pair<SessionPreset, VideoDimensions>>
resolveCaptureResolution(const DiscoveredAVFVideoDevice& device, VideoDimensions requested);

// The synthetic camera as a capture device: one format of the graph's size,
// subtype and rate.
std::shared_ptr<const CaptureDevice> syntheticCaptureDevice(const SyntheticCameraDescription& description);

} // namespace kestrin
