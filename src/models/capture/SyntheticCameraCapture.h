#pragma once

#include "models/capture/PixelBuffer.h"
#include "models/capture/VideoSampleBuffer.h"
#include "platform/SyntheticCamera.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// The synthetic camera's frames as the capture side's sample buffers: each
// picture is copied into a pooled PixelBuffer and stamped in host time
// (nanoseconds). Frames arriving while every pooled buffer is still held are
// dropped and counted, so a slow consumer never grows memory. The handler runs
// on the camera's thread.
class SyntheticCameraCapture {
public:
    using SampleHandler = std::function<void(VideoSampleBufferRef)>;
    using EndHandler = SyntheticCamera::EndHandler;

    // At most this many buffers are out at once.
    static constexpr int bufferLimit = 8;

    explicit SyntheticCameraCapture(std::string graph, bool paced = true);
    ~SyntheticCameraCapture();

    static PixelFormat pixelFormat(SyntheticPixelFormat format);
    // Copies one frame into a buffer of the pool; none when the pool is
    // exhausted or does not match the frame.
    static std::optional<VideoSampleBufferRef> copy(const SyntheticCameraFrame& frame, PixelBufferPool& pool);

    std::optional<std::string> start(SampleHandler onSample, EndHandler onEnd = {});
    void stop();
    bool isRunning() const { return camera_.isRunning(); }
    std::int64_t droppedFrameCount() const { return dropped_.load(); }

private:
    SyntheticCamera camera_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::atomic<std::int64_t> dropped_{0};
};

} // namespace kestrin
