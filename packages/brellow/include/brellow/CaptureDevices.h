#pragma once

#include "brellow/CaptureAudioFormat.h"
#include "brellow/CaptureDeviceDiscovery.h"
#include "brellow/CaptureDeviceInfo.h"
#include "brellow/CaptureVideoFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brellow {

// A rational time, value / timescale seconds.
struct FrameDuration {
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0.0; }
    friend bool operator==(const FrameDuration&, const FrameDuration&) = default;
};

// One picture copied out of a camera, with its host time (CLOCK_MONOTONIC ns).
struct VideoSample {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t mediaSubType = 0;
    struct Plane {
        std::vector<std::uint8_t> bytes;
        std::int64_t stride = 0;
        std::int64_t rowBytes = 0;
        std::int64_t rows = 0;
        // Rows held in the camera's own memory (kept by the sample's
        // storage) rather than copied into bytes; its size in bytes.
        const std::uint8_t* shared = nullptr;
        std::int64_t sharedSize = 0;
        const std::uint8_t* data() const { return shared ? shared : bytes.data(); }
        std::int64_t size() const { return shared ? sharedSize : static_cast<std::int64_t>(bytes.size()); }
    };
    std::vector<Plane> planes;
    std::int64_t hostTimeNanoseconds = 0;
    std::int64_t durationNanoseconds = 0;
    // Keeps the planes' shared rows while the sample lives.
    std::shared_ptr<const void> storage;
};
using VideoSampleRef = std::shared_ptr<const VideoSample>;

// Interleaved frames of a microphone with the host time of the first.
struct AudioSample {
    AudioStreamDescription description;
    std::vector<std::uint8_t> bytes;
    std::int64_t frameCount = 0;
    std::int64_t hostTimeNanoseconds = 0;
};
using AudioSampleRef = std::shared_ptr<const AudioSample>;

// How a camera's delivery ended by itself: the device went away
// (disconnected), or another failure with its text.
struct DeliveryEnd {
    bool disconnected = false;
    std::string error;
};

// A camera as the session drives it. Delivery handlers run on the device's
// own thread.
class VideoDevice {
public:
    virtual ~VideoDevice() = default;
    virtual CaptureDeviceInfo info() const = 0;
    virtual std::vector<CaptureVideoFormat> formats() const = 0;
    virtual std::optional<CaptureVideoFormat> activeFormat() const = 0;
    // Error text when the device refuses.
    virtual std::optional<std::string> lockForConfiguration() = 0;
    virtual void unlockForConfiguration() = 0;
    virtual void setActiveFormat(const CaptureVideoFormat& format) = 0;
    virtual std::optional<FrameDuration> frameDuration() const = 0;
    virtual void setFrameDuration(FrameDuration duration) = 0; // the minimum and maximum both
    virtual double minZoomFactor() const { return 1; }
    virtual double maxZoomFactor() const { return 1; }
    virtual double zoomFactor() const { return 1; }
    virtual void setZoomFactor(double) {}
    virtual void rampToZoomFactor(double factor, float) { setZoomFactor(factor); }
    // onEnd runs at most once, when delivery ends without stopDelivery.
    virtual std::optional<std::string> startDelivery(std::function<void(VideoSampleRef)> onSample,
                                                     std::function<void(const DeliveryEnd&)> onEnd) = 0;
    virtual void stopDelivery() = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual CaptureDeviceInfo info() const = 0;
    // The format deliveries carry; none when the device has none now.
    virtual std::optional<AudioStreamDescription> format() const = 0;
    // Deliveries from the next start in this format, converted from the
    // device's own; false (nothing changed) when the device cannot convert to it.
    virtual bool setDeliveryFormat(const CaptureAudioFormat&) { return false; }
    virtual std::optional<std::string> startDelivery(std::function<void(AudioSampleRef)> onSample,
                                                     std::function<void(const std::string&)> onError) = 0;
    virtual void stopDelivery() = 0;
};

// Finds and opens devices for the session's inputs.
class DeviceProvider {
public:
    virtual ~DeviceProvider() = default;
    virtual const DeviceDiscoveryBackend& discovery() const = 0;
    // The opened device, or the system error's text.
    virtual std::variant<std::shared_ptr<VideoDevice>, std::string> openVideo(const CaptureDeviceInfo& info) = 0;
    virtual std::variant<std::shared_ptr<AudioDevice>, std::string> openAudio(const CaptureDeviceInfo& info) = 0;
};

// V4L2 cameras (mmap streaming), the synthetic camera and the sound
// server's sources.
std::shared_ptr<DeviceProvider> systemDeviceProvider();

} // namespace brellow
