/*
 * Lists the cameras and microphones present and turns what V4L2, the sound server and the
 * synthetic camera report into the package's own device and format types. The system back-end does
 * the enumerating; the free functions at the end work on whichever back-end they are given and
 * search its lists by unique id. Nothing is cached, so each call asks the system again and sees
 * devices that came or went since the last one.
 */
#include "brellow/CaptureDeviceDiscovery.h"

#include "brellow/CoreAudioAudioFormatSource.h"

#include "platform/PulseAudioSources.h"
#include "platform/UdevVideoMonitor.h"

#include <linux/videodev2.h>

#include <algorithm>

namespace brellow {

std::uint32_t mediaSubTypeFromV4L2(std::uint32_t pixelFormat) { return kestrin::v4l2MediaSubtype(pixelFormat); }

std::vector<CaptureVideoFormat> videoFormatsFromV4L2(const kestrin::V4L2DeviceDescription& description) {
    std::vector<CaptureVideoFormat> formats;
    for (const auto& format : description.formats) {
        CaptureVideoFormat mapped{format.width, format.height, mediaSubTypeFromV4L2(format.pixelFormat), {}};
        // V4L2 gives the time per frame and the ranges hold frames per second, so each fraction is
        // turned over: a longest interval of 1/5 and a shortest of 1/30 become the range 5 to 30.
        for (const auto& range : format.intervals) {
            // A longer time per frame is the lower rate.
            mapped.frameRateRanges.push_back(
                {double(range.longest.denominator) / double(range.longest.numerator),
                 double(range.shortest.denominator) / double(range.shortest.numerator)});
        }
        formats.push_back(std::move(mapped));
    }
    return formats;
}

CaptureDeviceInfo deviceInfoFromV4L2(const std::string& byIdName, const kestrin::V4L2DeviceDescription& description) {
    CaptureDeviceInfo info;
    // Lookups go by this id. Without a by-id name it is put together from the card and the bus, so
    // that two cameras of one model on different ports stay apart.
    info.uniqueID = byIdName.empty() ? description.card + "@" + description.busInfo : byIdName;
    info.localizedName = description.card;
    info.modelID = description.driver;
    return info;
}

DiscoveredVideoDevice syntheticCameraDevice(const kestrin::SyntheticCameraDescription& description) {
    using kestrin::SyntheticPixelFormat;
    std::uint32_t subtype = fourCharacterCode("420v");
    if (description.format == SyntheticPixelFormat::i420)
        subtype = fourCharacterCode("y420");
    else if (description.format == SyntheticPixelFormat::bgra)
        subtype = fourCharacterCode("BGRA");
    // The synthetic camera has a single rate, so both ends of its range are equal: 30000 over 1001
    // gives 29.97 to 29.97.
    const double rate = double(description.rateNumerator) / double(description.rateDenominator);
    return {{kestrin::SyntheticCamera::uniqueId, kestrin::SyntheticCamera::deviceName, "lavfi", "FFmpeg"},
            {{description.width, description.height, subtype, {{rate, rate}}}}};
}

std::vector<DiscoveredVideoDevice> SystemDeviceDiscoveryBackend::videoDevices() const {
    std::vector<DiscoveredVideoDevice> devices;
    for (const auto& node : kestrin::presentVideoDeviceNodes()) {
        auto opened = kestrin::V4L2DeviceFile::open(node.devnode);
        // A node that cannot be opened, or read below, is left out without an error, so one bad
        // camera does not hide the others.
        if (!std::holds_alternative<std::unique_ptr<kestrin::V4L2DeviceFile>>(opened))
            continue;
        auto read = kestrin::readV4L2Device(*std::get<std::unique_ptr<kestrin::V4L2DeviceFile>>(opened));
        if (const auto* description = std::get_if<kestrin::V4L2DeviceDescription>(&read))
            devices.push_back({deviceInfoFromV4L2(node.byId, *description), videoFormatsFromV4L2(*description)});
    }
    if (const auto graph = kestrin::SyntheticCamera::graphFromEnvironment()) {
        const auto probed = kestrin::SyntheticCamera::probe(*graph);
        if (const auto* description = std::get_if<kestrin::SyntheticCameraDescription>(&probed))
            devices.push_back(syntheticCameraDevice(*description));
    }
    return devices;
}

std::vector<CaptureDeviceInfo> SystemDeviceDiscoveryBackend::audioDevices() const {
    std::vector<CaptureDeviceInfo> devices;
    kestrin::PulseAudioServer server;
    // A result from connect means failure; the list is then empty, just as when there is no
    // microphone.
    if (server.connect())
        return devices;
    for (const auto& source : server.sources()) {
        if (!source.isMonitor)
            devices.push_back({source.name, source.description, "", ""});
    }
    return devices;
}

namespace CaptureDeviceDiscovery {

const DeviceDiscoveryBackend& systemBackend() {
    static const SystemDeviceDiscoveryBackend backend;
    return backend;
}

std::vector<CaptureDeviceInfo> videoDevices(const DeviceDiscoveryBackend& backend) {
    std::vector<CaptureDeviceInfo> infos;
    for (auto& device : backend.videoDevices())
        infos.push_back(std::move(device.info));
    return infos;
}

std::vector<CaptureDeviceInfo> audioDevices(const DeviceDiscoveryBackend& backend) { return backend.audioDevices(); }

// Only the unique id is compared. The returned info is the one just listed, so its other fields
// are current even when the caller's are old.
std::optional<CaptureDeviceInfo> device(const CaptureDeviceInfo& info, MediaType media,
                                        const DeviceDiscoveryBackend& backend) {
    const auto devices = media == MediaType::audio ? audioDevices(backend) : videoDevices(backend);
    for (const auto& candidate : devices) {
        if (candidate.uniqueID == info.uniqueID)
            return candidate;
    }
    return std::nullopt;
}

std::vector<CaptureVideoFormat> videoFormats(const CaptureDeviceInfo& info, const DeviceDiscoveryBackend& backend) {
    for (const auto& device : backend.videoDevices()) {
        if (device.info.uniqueID != info.uniqueID)
            continue;
        std::vector<CaptureVideoFormat> formats;
        for (const auto& format : device.formats) {
            // Equality includes the rate ranges: two 1280x720 entries of one subtype merge only if
            // their ranges match too. The first of equal entries keeps its place.
            if (std::find(formats.begin(), formats.end(), format) == formats.end())
                formats.push_back(format);
        }
        return formats;
    }
    return {};
}

std::vector<CaptureAudioFormat> audioFormats(const CaptureDeviceInfo& info) {
    return CoreAudioAudioFormatSource().formats(info.uniqueID);
}

} // namespace CaptureDeviceDiscovery

} // namespace brellow
