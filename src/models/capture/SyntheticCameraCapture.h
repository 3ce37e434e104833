#pragma once

#include "models/capture/PixelBuffer.h"
#include "models/capture/PixelBufferPoolBackedImageRenderer.h"
#include "models/capture/VideoSampleBuffer.h"
#include "platform/SyntheticCamera.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// The synthetic camera's frames as the capture side's sample buffers, stamped
// in host time (nanoseconds): the graph's own picture is handed on as it is,
// one it converted is copied into a pooled PixelBuffer. Frames arriving while
// the limit of buffers is still held are dropped and counted, so a slow
// consumer never grows memory. The handler runs on the camera's thread.
class SyntheticCameraCapture {
public:
    using SampleHandler = std::function<void(VideoSampleBufferRef)>;
    using EndHandler = SyntheticCamera::EndHandler;

    // At most this many buffers are out at once. A shared picture the
    // compositor draws on is held until the encoder has taken it, as a
    // buffer of the renderer's pool would be: the same limit.
    static constexpr int bufferLimit = PixelBufferPoolBackedImageRenderer::allocationThreshold;

    explicit SyntheticCameraCapture(std::string graph, bool paced = true);
    ~SyntheticCameraCapture();

    static PixelFormat pixelFormat(SyntheticPixelFormat format);
    // Copies one frame into a buffer of the pool; none when the pool is
    // exhausted or does not match the frame.
    static std::optional<VideoSampleBufferRef> copy(const SyntheticCameraFrame& frame, PixelBufferPool& pool);
    // The frame's own picture, without a copy, while fewer than the limit of
    // shared pictures are held (`held` counts them); none for a frame that
    // is valid only while its handler runs, or when the limit is reached.
    static std::optional<VideoSampleBufferRef> share(const SyntheticCameraFrame& frame,
                                                     const std::shared_ptr<std::atomic<int>>& held);

    std::optional<std::string> start(SampleHandler onSample, EndHandler onEnd = {});
    void stop();
    bool isRunning() const { return camera_.isRunning(); }
    std::int64_t droppedFrameCount() const { return dropped_.load(); }

private:
    SyntheticCamera camera_;
    std::shared_ptr<PixelBufferPool> pool_;
    const std::shared_ptr<std::atomic<int>> held_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<std::int64_t> dropped_{0};
};

} // namespace kestrin
