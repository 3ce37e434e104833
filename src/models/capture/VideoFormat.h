#pragma once

#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/DeckLinkDeviceInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

// The display text of a picture size ("1920 x 1080 (1080p Landscape)"); the layout
// layer owns the names, the coordinator hands them down. Without one a size
// reads "1920 x 1080".
using ResolutionName = std::function<QString(VideoDimensions)>;

// A chosen rate: a fixed rate has equal durations. Compared by the range's
// durations and its own, never by isPreferred.
struct FrameRate {
    FrameRateRange range;
    MediaTime minDuration;
    MediaTime maxDuration;

    // By its own durations, as FrameRateRange::label.
    QString label() const { return frameRateLabel(minDuration, maxDuration); }

    friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// One format of a device, without the platform object behind it.
struct VideoDeviceFormat {
    VideoDimensions resolution;
    std::vector<FrameRateRange> frameRateRanges;
    bool isPreferred = false;
    friend bool operator==(const VideoDeviceFormat&, const VideoDeviceFormat&) = default;
};

// A requested or active format; no frame rate leaves the device's own choice.
struct VideoFormat {
    VideoDimensions resolution;
    std::optional<FrameRate> frameRate;

    // The resolution's text, then " @ " and the rate when one is set.
    QString description(const ResolutionName& resolutionName) const;
    friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

// One camera format as a capture source prepared it.
struct SourceVideoFormat {
    VideoDimensions resolution;
    std::vector<FrameRateRange> frameRateRanges;
    bool isPreferred = false;
};

// A video source found now.
struct DiscoveredVideoDevice {
    VideoCaptureDevice device;
    QString name;
    QString subtitle;
    std::optional<std::vector<VideoDimensions>> resolutions; // distinct, no meaningful order
    std::optional<std::vector<VideoDeviceFormat>> formats;
    bool allowsExternalFormatChanges = false;
    QStringList connections;

    static DiscoveredVideoDevice fromAvFoundation(const QString& uniqueId, const QString& localizedName,
                                                  const std::vector<SourceVideoFormat>& formats,
                                                  const ResolutionName& resolutionName);
    // A device without a display name is listed by its id, one without an
    // active connection with an empty one.
    static DiscoveredVideoDevice fromDeckLink(const DeckLinkDeviceInfo& device,
                                              const std::vector<SourceVideoFormat>& formats,
                                              const ResolutionName& resolutionName);

    // The distinct ranges of the formats of that size, lowest top rate first.
    std::optional<std::vector<FrameRateRange>> frameRateRanges(VideoDimensions resolution) const;
    // The preferred range of the first preferred format of that size.
    std::optional<FrameRateRange> preferredFrameRateRange(VideoDimensions resolution) const;
};

// Codecs of recorded video, stored by code; codes outside 1 to 5 name none.
enum class RecordingVideoCodec { h264 = 1, hevc = 2, proRes422 = 3, proRes422LT = 4, proRes422Proxy = 5 };
const std::vector<RecordingVideoCodec>& allRecordingVideoCodecs();
std::optional<RecordingVideoCodec> recordingVideoCodecFromRaw(std::int64_t raw);
QString displayName(RecordingVideoCodec codec);

} // namespace kestrin
