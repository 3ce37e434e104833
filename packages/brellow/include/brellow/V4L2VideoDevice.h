#pragma once

#include "brellow/CaptureDevices.h"

#include "platform/V4L2Stream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

// Decodes the frames of one camera; one per stream (not shared between threads).
class V4L2FrameDecoder {
public:
    V4L2FrameDecoder();
    ~V4L2FrameDecoder();
    V4L2FrameDecoder(const V4L2FrameDecoder&) = delete;
    V4L2FrameDecoder& operator=(const V4L2FrameDecoder&) = delete;

    // The frame as a sample in a format the capture source takes: NV12 as
    // '420v' and UYVY as '2vuy' copied, YUYV converted to NV12 ('420v'),
    // MJPEG decoded and narrowed to the video range ('420v'). None for a frame shorter
    // than its format needs, an odd size, a JPEG that does not decode or has
    // another size, and any other pixel format.
    VideoSampleRef sample(const kestrin::V4L2StreamFrame& frame);

private:
    void* jpeg_ = nullptr;
    // A motion JPEG frame's decoded planes and scaled chroma, kept from
    // frame to frame: the sizes stay while the format does.
    std::vector<std::uint8_t> planes_[3];
    std::vector<std::uint8_t> u_, v_;
};

// A V4L2 camera as the session drives it, streaming through mmap buffers.
// Format and rate changes while delivering restart the stream with them.
// Called on the session's queue; samples and the end arrive on the stream's
// thread. The device going away ends delivery with disconnected set.
class V4L2VideoDevice : public VideoDevice {
public:
    V4L2VideoDevice(DiscoveredVideoDevice device, std::unique_ptr<kestrin::V4L2StreamingDevice> file);
    ~V4L2VideoDevice() override;

    CaptureDeviceInfo info() const override { return device_.info; }
    std::vector<CaptureVideoFormat> formats() const override { return device_.formats; }
    std::optional<CaptureVideoFormat> activeFormat() const override;
    // The record priority of the camera's file: while it is held no other
    // file may change the camera's format, rate or controls. A driver that
    // keeps no priorities has nothing to hold and never refuses.
    std::optional<std::string> lockForConfiguration() override;
    void unlockForConfiguration() override;
    void setActiveFormat(const CaptureVideoFormat& format) override;
    std::optional<FrameDuration> frameDuration() const override;
    void setFrameDuration(FrameDuration duration) override;
    std::optional<std::string> startDelivery(std::function<void(VideoSampleRef)> onSample,
                                             std::function<void(const DeliveryEnd&)> onEnd) override;
    void stopDelivery() override;

    // Frames that could not be turned into samples since the device opened.
    std::int64_t droppedFrames() const { return dropped_.load(); }

private:
    std::optional<std::string> restart();
    void restartWhileDelivering();
    // Hands the end of a delivery to the session once, whichever way it ends.
    void reportEnd(const DeliveryEnd& end);

    const DiscoveredVideoDevice device_;
    kestrin::V4L2Stream stream_;
    mutable std::mutex lock_;
    std::optional<CaptureVideoFormat> active_;
    std::optional<FrameDuration> duration_;
    std::function<void(VideoSampleRef)> onSample_;
    std::function<void(const DeliveryEnd&)> onEnd_;
    bool delivering_ = false;
    bool prioritized_ = false;
    std::atomic<bool> ended_{false};
    std::atomic<std::int64_t> dropped_{0};
};

} // namespace brellow
