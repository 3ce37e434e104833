#include "models/capture/AVFDeviceFormats.h"

#include <algorithm>

namespace kestrin {

SessionPreset sessionPreset(VideoDimensions d) {
    auto is = [&](std::int32_t w, std::int32_t h) { return d.width == w && d.height == h; };
    if (is(0, 0))
        return SessionPreset::low;
    if (is(320, 240))
        return SessionPreset::p320x240;
    if (is(640, 480))
        return SessionPreset::p640x480;
    if (is(1280, 720) || is(720, 1280))
        return SessionPreset::p1280x720;
    if (is(1920, 1080) || is(1080, 1920))
        return SessionPreset::p1920x1080;
    if (is(3840, 2160) || is(2160, 3840))
        return SessionPreset::p3840x2160;
    return SessionPreset::high;
}

bool isFilteredOut(const QString& localizedName, bool inUseByAnotherApplication) {
    if (inUseByAnotherApplication)
        return true;
    const QString name = localizedName.toLower();
    for (const char* family : {"blackmagic ultrastudio", "blackmagic decklink", "blackmagic intensity"}) {
        if (name.contains(QLatin1String(family)))
            return true;
    }
    return false;
}

bool needsReattach(const std::shared_ptr<const CaptureDevice>& current,
                   const std::vector<std::shared_ptr<const CaptureDevice>>& filtered,
                   const std::set<QString>& disconnectedIds) {
    if (!current)
        return false;
    for (const auto& device : filtered) {
        if (device->uniqueID != current->uniqueID)
            continue;
        if (device == current)
            return disconnectedIds.count(current->uniqueID) > 0;
        return true; // the platform made the device anew
    }
    return false;
}

std::vector<AVFVideoDeviceFormat> avfVideoFormats(const CaptureDevice& device) {
    std::vector<VideoDimensions> sizes;
    for (const auto& format : device.formats) {
        if (format.mediaType == MediaType::video &&
            std::find(sizes.begin(), sizes.end(), format.dimensions) == sizes.end())
            sizes.push_back(format.dimensions);
    }
    std::vector<AVFVideoDeviceFormat> result;
    for (const auto& size : sizes) {
        std::vector<const CaptureFormat*> candidates;
        for (const auto& format : device.formats) {
            if (format.mediaType == MediaType::video && format.dimensions == size)
                candidates.push_back(&format);
        }
        const CaptureFormat* preferred = candidates.front();
        for (const FourCharCode subtype : preferredVideoSubtypes()) {
            auto found = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const CaptureFormat* f) { return f->mediaSubtype == subtype; });
            if (found != candidates.end()) {
                preferred = *found;
                break;
            }
        }
        for (const CaptureFormat* candidate : candidates) {
            AVFVideoDeviceFormat entry{*candidate, size, {}, candidate == preferred};
            for (std::size_t i = 0; i < candidate->videoSupportedFrameRateRanges.size(); ++i) {
                FrameRateRange range = candidate->videoSupportedFrameRateRanges[i];
                range.isPreferred = i == 0;
                entry.frameRateRanges.push_back(range);
            }
            result.push_back(std::move(entry));
        }
    }
    return result;
}

std::vector<AVFAudioDeviceFormat> avfAudioFormats(const CaptureDevice& device) {
    std::vector<AVFAudioDeviceFormat> formats;
    for (const auto& format : device.formats) {
        if (format.mediaType != MediaType::audio)
            continue;
        AVFAudioDeviceFormat entry{format, {}, {}, {}};
        if (const auto& d = format.audioStreamBasicDescription) {
            entry.sampleRate = SampleRate{d->sampleRate};
            entry.bitDepth = BitDepth{d->bitsPerChannel, (d->formatFlags & 1u) != 0};
        }
        formats.push_back(std::move(entry));
    }
    std::stable_sort(formats.begin(), formats.end(),
                     [](const auto& a, const auto& b) { return a.bitDepth.depth > b.bitDepth.depth; });
    auto prefer = [&](double exact, bool highRates, RecordingAudioCodec codec) {
        if (formats.empty())
            return;
        const auto standard = SampleRate::standardRates(highRates);
        auto chosen = std::find_if(formats.begin(), formats.end(),
                                   [&](const auto& f) { return f.sampleRate.rawValue == exact; });
        if (chosen == formats.end())
            chosen = std::find_if(formats.begin(), formats.end(),
                                  [&](const auto& f) { return standard.count(f.sampleRate) > 0; });
        if (chosen == formats.end())
            chosen = formats.begin();
        chosen->isPreferredForCodecs.insert(codec);
    };
    prefer(48000, false, RecordingAudioCodec::aac);
    prefer(96000, true, RecordingAudioCodec::linearPCM);
    return formats;
}

std::optional<std::pair<AVFVideoDeviceFormat, std::optional<FrameRate>>>
matchingDeviceFormat(const DiscoveredAVFVideoDevice& device, const VideoFormat& requested) {
    std::vector<const AVFVideoDeviceFormat*> sized;
    for (const auto& format : device.formats) {
        if (format.resolution == requested.resolution)
            sized.push_back(&format);
    }
    if (requested.frameRate && !sized.empty()) {
        const FrameRateRange& wanted = requested.frameRate->range;
        auto offers = [&](const AVFVideoDeviceFormat& f) {
            return std::any_of(f.frameRateRanges.begin(), f.frameRateRanges.end(), [&](const FrameRateRange& r) {
                return r.minDuration == wanted.minDuration && r.maxDuration == wanted.maxDuration;
            });
        };
        for (const auto* format : sized) {
            if (format->isPreferred && offers(*format))
                return std::pair{*format, requested.frameRate};
        }
        for (const auto* format : sized) {
            if (offers(*format))
                return std::pair{*format, requested.frameRate};
        }
    }
    for (const auto* format : sized) {
        if (format->isPreferred)
            return std::pair{*format, std::optional<FrameRate>()};
    }
    return std::nullopt;
}

FrameDurationPlan frameDurations(const AVFVideoDeviceFormat& format, const std::optional<FrameRate>& frameRate) {
    if (frameRate)
        return {frameRate->minDuration, frameRate->maxDuration, frameRate};
    for (const auto& range : format.frameRateRanges) {
        if (range.isPreferred.value_or(false))
            return {range.minDuration, range.maxDuration, FrameRate{range, range.minDuration, range.maxDuration}};
    }
    return {};
}

std::optional<std::pair<SessionPreset, VideoDimensions>>
resolveCaptureResolution(const DiscoveredAVFVideoDevice& device, VideoDimensions requested) {
    if (device.formats.empty())
        return std::nullopt;
    VideoDimensions chosen = device.formats.front().resolution;
    auto has = [&](VideoDimensions d) {
        return std::any_of(device.formats.begin(), device.formats.end(),
                           [&](const auto& f) { return f.resolution == d; });
    };
    if (has(requested))
        chosen = requested;
    else if (has({1280, 720}))
        chosen = {1280, 720};
    return std::pair{sessionPreset(chosen), chosen};
}

std::shared_ptr<const CaptureDevice> syntheticCaptureDevice(const SyntheticCameraDescription& description) {
    auto device = std::make_shared<CaptureDevice>();
    device->localizedName = QString::fromUtf8(SyntheticCamera::deviceName);
    device->uniqueID = QString::fromUtf8(SyntheticCamera::uniqueId);
    CaptureFormat format;
    format.mediaType = MediaType::video;
    switch (description.format) {
    case SyntheticPixelFormat::nv12: format.mediaSubtype = fourCharCode("420v"); break;
    case SyntheticPixelFormat::i420: format.mediaSubtype = fourCharCode("y420"); break;
    case SyntheticPixelFormat::bgra: format.mediaSubtype = fourCharCode("BGRA"); break;
    }
    format.dimensions = {description.width, description.height};
    // One frame lasts denominator / numerator seconds.
    const MediaTime frame{description.rateDenominator, description.rateNumerator};
    format.videoSupportedFrameRateRanges.push_back({frame, frame, std::nullopt});
    device->formats.push_back(std::move(format));
    return device;
}

} // namespace kestrin
