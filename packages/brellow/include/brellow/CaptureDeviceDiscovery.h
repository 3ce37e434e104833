#pragma once

#include "brellow/CaptureAudioFormat.h"
#include "brellow/CaptureDeviceInfo.h"
#include "brellow/CaptureVideoFormat.h"

#include "platform/SyntheticCamera.h"
#include "platform/V4L2Camera.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

enum class MediaType { video, audio };

// A camera with its formats as the device lists them (repeats included).
struct DiscoveredVideoDevice {
    CaptureDeviceInfo info;
    std::vector<CaptureVideoFormat> formats;
};

// Where discovery finds its devices; tests give recorded ones.
class DeviceDiscoveryBackend {
public:
    virtual ~DeviceDiscoveryBackend() = default;
    virtual std::vector<DiscoveredVideoDevice> videoDevices() const = 0;
    virtual std::vector<CaptureDeviceInfo> audioDevices() const = 0;
};

// V4L2 capture nodes, the synthetic camera when its variable names a graph,
// and the sound server's capture sources (not the monitors of outputs).
class SystemDeviceDiscoveryBackend : public DeviceDiscoveryBackend {
public:
    std::vector<DiscoveredVideoDevice> videoDevices() const override;
    std::vector<CaptureDeviceInfo> audioDevices() const override;
};

// V4L2's pixel formats as media subtypes: NV12 '420v', YUYV 'yuvs', UYVY
// '2vuy', MJPEG 'dmb1'; any other fourcc keeps its characters.
std::uint32_t mediaSubTypeFromV4L2(std::uint32_t pixelFormat);
std::vector<CaptureVideoFormat> videoFormatsFromV4L2(const kestrin::V4L2DeviceDescription& description);
// The by-id name when udev gives one, else the card and bus (stable across
// re-plugging into the same port).
CaptureDeviceInfo deviceInfoFromV4L2(const std::string& byIdName, const kestrin::V4L2DeviceDescription& description);
DiscoveredVideoDevice syntheticCameraDevice(const kestrin::SyntheticCameraDescription& description);

namespace CaptureDeviceDiscovery {

const DeviceDiscoveryBackend& systemBackend();

std::vector<CaptureDeviceInfo> videoDevices(const DeviceDiscoveryBackend& backend = systemBackend());
std::vector<CaptureDeviceInfo> audioDevices(const DeviceDiscoveryBackend& backend = systemBackend());
// The first device of that media type with the info's unique id.
std::optional<CaptureDeviceInfo> device(const CaptureDeviceInfo& info, MediaType media,
                                        const DeviceDiscoveryBackend& backend = systemBackend());
// The camera's formats in its order, each repeat left out; empty for an
// info that names no camera.
std::vector<CaptureVideoFormat> videoFormats(const CaptureDeviceInfo& info,
                                             const DeviceDiscoveryBackend& backend = systemBackend());
std::vector<CaptureAudioFormat> audioFormats(const CaptureDeviceInfo& info);

} // namespace CaptureDeviceDiscovery

} // namespace brellow
