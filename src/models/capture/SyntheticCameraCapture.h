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
// in host time (nanoseconds): the graph's own picture is handed on as it is
// while few of them are held, any other is copied into a pooled PixelBuffer.
// Frames arriving while the limit of buffers is still held are dropped and
// counted, so a slow consumer never grows memory. The handler runs on the
// camera's thread.
class SyntheticCameraCapture {
public:
    using SampleHandler = std::function<void(VideoSampleBufferRef)>;
    using EndHandler = SyntheticCamera::EndHandler;

    // At most this many buffers are out at once. A shared picture the
    // compositor draws on is held until the encoder has taken it, as a
    // buffer of the renderer's pool would be: the same limit.
    static constexpr int bufferLimit = PixelBufferPoolBackedImageRenderer::allocationThreshold;
    // At most this many of the graph's own pictures are held at once (a
    // recording holds up to three: composited, queued, being encoded). The
    // graph keeps every picture it ever made until it closes, so a backlog
    // (frames waiting while a take's encoder starts) would stay resident for
    // good; beyond these, frames are copied into the capture's pool, which
    // lets its spares go once they are idle.
    static constexpr int sharedLimit = 3;

    explicit SyntheticCameraCapture(std::string graph, bool paced = true);
    ~SyntheticCameraCapture();

    static PixelFormat pixelFormat(SyntheticPixelFormat format);
    // Copies one frame into a buffer of the pool; none when limit of its
    // buffers are out or the pool does not match the frame.
    static std::optional<VideoSampleBufferRef> copy(const SyntheticCameraFrame& frame, PixelBufferPool& pool,
                                                    int limit = bufferLimit);
    // The frame's own picture, without a copy, while fewer than the limit of
    // shared pictures are held (`held` counts them); none for a frame that
    // is valid only while its handler runs, or when the limit is reached.
    static std::optional<VideoSampleBufferRef> share(const SyntheticCameraFrame& frame,
                                                     const std::shared_ptr<std::atomic<int>>& held,
                                                     int limit = bufferLimit);
    // The frame's own picture while fewer than sharedLimit are held, else a
    // copy from the pool; none once bufferLimit buffers are out, shared and
    // copied together.
    static std::optional<VideoSampleBufferRef> take(const SyntheticCameraFrame& frame, PixelBufferPool& pool,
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
