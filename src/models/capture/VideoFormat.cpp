#include "models/capture/VideoFormat.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>
#include <unordered_set>

namespace kestrin {

QString VideoFormat::description(const ResolutionName& resolutionName) const {
    QString text = resolutionName(resolution);
    if (frameRate) {
        text += QStringLiteral(" @ ") + frameRate->label();
    }
    return text;
}

namespace {

void fillFormats(DiscoveredVideoDevice& entry, const std::vector<SourceVideoFormat>& formats,
                 const ResolutionName& resolutionName) {
    const auto last = formats.empty() ? VideoDimensions{} : formats.back().resolution;
    entry.subtitle = formats.empty()   ? localized("COMMON_RESOLUTION_UNKNOWN_MAX")
                     : resolutionName ? resolutionName(last)
                                      : QStringLiteral("%1 x %2").arg(last.width).arg(last.height);
    std::unordered_set<VideoDimensions> distinct;
    std::vector<VideoDimensions> resolutions;
    std::vector<VideoDeviceFormat> converted;
    for (const auto& format : formats) {
        if (distinct.insert(format.resolution).second) {
            resolutions.push_back(format.resolution);
        }
        converted.push_back({format.resolution, format.frameRateRanges, format.isPreferred});
    }
    entry.resolutions = std::move(resolutions);
    entry.formats = std::move(converted);
}

QStringList textList(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return {};
    }
    QStringList texts;
    for (const auto& item : value.toList()) {
        if (item.typeId() != QMetaType::QString) {
            return {};
        }
        texts.push_back(item.toString());
    }
    return texts;
}

} // namespace

DiscoveredVideoDevice DiscoveredVideoDevice::fromAvFoundation(const QString& uniqueId, const QString& localizedName,
                                                              const std::vector<SourceVideoFormat>& formats,
                                                              const ResolutionName& resolutionName) {
    DiscoveredVideoDevice entry;
    entry.device = {CaptureFramework::avFoundation, uniqueId, false, {}};
    entry.name = localizedName;
    fillFormats(entry, formats, resolutionName);
    return entry;
}

DiscoveredVideoDevice DiscoveredVideoDevice::fromDeckLink(const DeckLinkDeviceInfo& device,
                                                          const std::vector<SourceVideoFormat>& formats,
                                                          const ResolutionName& resolutionName) {
    DiscoveredVideoDevice entry;
    const QString id = QString::number(device.persistantID);
    entry.device = {CaptureFramework::blackmagic, id, true, {device.captureActiveVideoConnection.value_or(QString())}};
    entry.name = device.displayName.value_or(id);
    fillFormats(entry, formats, resolutionName);
    entry.allowsExternalFormatChanges = device.inputFormatDetectionSupported;
    entry.connections = textList(device.captureVideoConnections);
    return entry;
}

std::optional<std::vector<FrameRateRange>> DiscoveredVideoDevice::frameRateRanges(VideoDimensions resolution) const {
    if (!formats) {
        return std::nullopt;
    }
    std::vector<FrameRateRange> ranges;
    for (const auto& format : *formats) {
        if (format.resolution != resolution) {
            continue;
        }
        for (const auto& range : format.frameRateRanges) {
            if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) {
                ranges.push_back(range);
            }
        }
    }
    std::stable_sort(ranges.begin(), ranges.end());
    return ranges;
}

std::optional<FrameRateRange> DiscoveredVideoDevice::preferredFrameRateRange(VideoDimensions resolution) const {
    if (!formats) {
        return std::nullopt;
    }
    for (const auto& format : *formats) {
        if (format.resolution != resolution || !format.isPreferred) {
            continue;
        }
        for (const auto& range : format.frameRateRanges) {
            if (range.isPreferred.value_or(false)) {
                return range;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

const std::vector<RecordingVideoCodec>& allRecordingVideoCodecs() {
    using C = RecordingVideoCodec;
    static const std::vector<C> all{C::h264, C::hevc, C::proRes422, C::proRes422LT, C::proRes422Proxy};
    return all;
}

std::optional<RecordingVideoCodec> recordingVideoCodecFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 5) {
        return std::nullopt;
    }
    return static_cast<RecordingVideoCodec>(raw);
}

QString displayName(RecordingVideoCodec codec) {
    switch (codec) {
    case RecordingVideoCodec::h264: return QStringLiteral("H.264");
    case RecordingVideoCodec::hevc: return QStringLiteral("HEVC");
    case RecordingVideoCodec::proRes422: return QStringLiteral("ProRes 422");
    case RecordingVideoCodec::proRes422LT: return QStringLiteral("ProRes 422 LT");
    case RecordingVideoCodec::proRes422Proxy: return QStringLiteral("ProRes 422 Proxy");
    }
    return {};
}

} // namespace kestrin
