/*
 * Builds capture devices from V4L2 cameras, the synthetic camera and PulseAudio sources, and lists
 * those present now. Each listing describes the devices afresh, then keepObjects swaps in the
 * object from the last list wherever nothing has changed. Callers can therefore compare pointers:
 * an equal pointer means the same, unchanged device. The lists kept for this also serve as the
 * answer when the sound server cannot be reached.
 */
#include "models/capture/CaptureDeviceCatalog.h"

#include "models/capture/AVFDeviceFormats.h"
#include "platform/SyntheticCamera.h"
#include "platform/UdevVideoMonitor.h"

#include <algorithm>

namespace kestrin {

namespace {

// Compares the name and the formats pair by pair, so the same formats in another order count as a
// change. The unique id is left to keepObjects.
bool sameFormats(const CaptureDevice& a, const CaptureDevice& b) {
    if (a.localizedName != b.localizedName || a.formats.size() != b.formats.size())
        return false;
    for (std::size_t i = 0; i < a.formats.size(); ++i) {
        const auto& x = a.formats[i];
        const auto& y = b.formats[i];
        if (x.mediaType != y.mediaType || x.mediaSubtype != y.mediaSubtype || !(x.dimensions == y.dimensions) ||
            x.videoSupportedFrameRateRanges != y.videoSupportedFrameRateRanges ||
            x.audioStreamBasicDescription != y.audioStreamBasicDescription)
            return false;
    }
    return true;
}

// The earlier object when the device is unchanged.
std::vector<std::shared_ptr<const CaptureDevice>> keepObjects(std::vector<std::shared_ptr<const CaptureDevice>> found,
                                                              const std::vector<std::shared_ptr<const CaptureDevice>>& last) {
    for (auto& device : found) {
        auto earlier = std::find_if(last.begin(), last.end(), [&](const auto& old) {
            return old->uniqueID == device->uniqueID && sameFormats(*old, *device);
        });
        // A device that is new or changed keeps its fresh object. One that was absent from the
        // last list counts as new, even if it had been listed before that.
        if (earlier != last.end())
            device = *earlier;
    }
    return found;
}

} // namespace

std::shared_ptr<const CaptureDevice> captureDeviceFromV4L2(const QString& uniqueId,
                                                           const V4L2DeviceDescription& description) {
    auto device = std::make_shared<CaptureDevice>();
    device->uniqueID = uniqueId;
    device->localizedName = QString::fromStdString(description.card);
    for (const auto& format : description.formats) {
        // A format is dropped if either side exceeds 16384; exactly 16384 passes. The limit also
        // lets both sides fit the signed 32-bit fields below.
        if (format.width > 16384 || format.height > 16384)
            continue;
        CaptureFormat entry;
        entry.mediaType = MediaType::video;
        entry.mediaSubtype = v4l2MediaSubtype(format.pixelFormat);
        entry.dimensions = {std::int32_t(format.width), std::int32_t(format.height)};
        for (const auto& range : format.intervals) {
            // Fields beyond the 32-bit signed timescale cannot be kept exactly.
            if (range.shortest.denominator > 0x7fffffffu || range.longest.denominator > 0x7fffffffu)
                continue;
            // The range holds frame durations, shortest first, so its first entry stands for the
            // highest frame rate.
            entry.videoSupportedFrameRateRanges.push_back(
                {{range.shortest.numerator, std::int32_t(range.shortest.denominator)},
                 {range.longest.numerator, std::int32_t(range.longest.denominator)},
                 std::nullopt});
        }
        // Added even if all its intervals were skipped; such a format has an empty list of
        // frame-rate ranges.
        device->formats.push_back(std::move(entry));
    }
    return device;
}

std::shared_ptr<const CaptureDevice> captureDeviceFromPulse(const PulseSourceInfo& source) {
    auto device = std::make_shared<CaptureDevice>();
    // The source's name serves as the id that keepObjects matches on from one listing to the next.
    device->uniqueID = QString::fromStdString(source.name);
    device->localizedName = QString::fromStdString(source.description.empty() ? source.name : source.description);
    // What the server can deliver the source in, its own format first.
    for (const auto& format : pulseDeliverableFormats(source.format)) {
        CaptureFormat entry;
        entry.mediaType = MediaType::audio;
        entry.mediaSubtype = AudioStreamBasicDescription::linearPCM;
        entry.audioStreamBasicDescription = AudioStreamBasicDescription::fromPulse(format);
        device->formats.push_back(std::move(entry));
    }
    return device;
}

std::vector<std::shared_ptr<const CaptureDevice>> SystemCaptureDeviceCatalog::videoDevices() {
    std::vector<std::shared_ptr<const CaptureDevice>> found;
    for (const auto& node : presentVideoDeviceNodes()) {
        auto opened = V4L2DeviceFile::open(node.devnode);
        // A node that cannot be opened or read is left out of this listing, and the others are
        // still tried.
        if (!std::holds_alternative<std::unique_ptr<V4L2DeviceFile>>(opened))
            continue;
        auto read = readV4L2Device(*std::get<std::unique_ptr<V4L2DeviceFile>>(opened));
        if (const auto* description = std::get_if<V4L2DeviceDescription>(&read)) {
            // The id has to come out the same on each listing for keepObjects to find the earlier
            // object. A node without a by-id name gets one from its card and bus, in the form
            // "card@bus".
            const QString id = node.byId.empty()
                                   ? QString::fromStdString(description->card + "@" + description->busInfo)
                                   : QString::fromStdString(node.byId);
            found.push_back(captureDeviceFromV4L2(id, *description));
        }
    }
    if (const auto graph = SyntheticCamera::graphFromEnvironment()) {
        const auto probed = SyntheticCamera::probe(*graph);
        // A graph that is named but does not yield a description adds no device.
        if (const auto* description = std::get_if<SyntheticCameraDescription>(&probed))
            found.push_back(syntheticCaptureDevice(*description));
    }
    // The old list is compared before it is replaced, so lastVideo_ always holds the devices of
    // the latest listing.
    lastVideo_ = keepObjects(std::move(found), lastVideo_);
    return lastVideo_;
}

std::vector<std::shared_ptr<const CaptureDevice>> SystemCaptureDeviceCatalog::audioDevices() {
    // The connection is kept between calls; a new server object is made on first use and whenever
    // the old one is no longer connected.
    if (!server_ || !server_->isConnected()) {
        server_ = std::make_unique<PulseAudioServer>();
        // A result from connect() that tests true means failure, hence the negation.
        reachedSoundServer_ = !server_->connect();
        // Returns before lastAudio_ is replaced, so a failed connection does not look like
        // unplugged sources. The list is empty if no earlier call got through.
        if (!reachedSoundServer_) return lastAudio_;
    }
    reachedSoundServer_ = true;
    std::vector<std::shared_ptr<const CaptureDevice>> found;
    for (const auto& source : server_->sources()) {
        // Monitor sources carry what an output is playing, not the sound of an input device.
        if (!source.isMonitor)
            found.push_back(captureDeviceFromPulse(source));
    }
    lastAudio_ = keepObjects(std::move(found), lastAudio_);
    return lastAudio_;
}

} // namespace kestrin
