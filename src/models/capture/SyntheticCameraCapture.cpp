/*
 * Turns a synthetic camera's frames into video samples, sharing a frame's memory where possible
 * and copying it into a pooled buffer otherwise. Starting probes the graph for the picture size,
 * builds a pool to match, and then passes each frame through the share-or-copy choice to the
 * sample handler. A frame that can be neither shared nor copied is counted as dropped. A counter
 * of shared pictures still held downstream bounds the sharing and also reduces how many buffers a
 * copy may use.
 */
#include "models/capture/SyntheticCameraCapture.h"

#include <algorithm>
#include <cstring>

namespace kestrin {

namespace {
// Ticks per second, so nanosecond counts go in unscaled: a duration of 33333333 is about 1/30 s.
constexpr std::int32_t nanosecondTimescale = 1000000000;

VideoSampleBufferRef sampleOf(const SyntheticCameraFrame& frame, PixelBufferRef buffer) {
    auto sample = std::make_shared<VideoSampleBuffer>();
    sample->pixelBuffer = std::move(buffer);
    sample->presentationTimeStamp = {frame.hostTimeNanoseconds, nanosecondTimescale};
    sample->duration = {frame.durationNanoseconds, nanosecondTimescale};
    return sample;
}
} // namespace

SyntheticCameraCapture::SyntheticCameraCapture(std::string graph, bool paced) : camera_(std::move(graph), paced) {}

// The frame handler uses a bare this, so the camera is stopped before the members go.
SyntheticCameraCapture::~SyntheticCameraCapture() { stop(); }

PixelFormat SyntheticCameraCapture::pixelFormat(SyntheticPixelFormat format) {
    switch (format) {
    case SyntheticPixelFormat::nv12: return PixelFormat::nv12;
    case SyntheticPixelFormat::i420: return PixelFormat::i420;
    case SyntheticPixelFormat::bgra: return PixelFormat::bgra;
    }
    // Reached only by a value outside the enumerators.
    return PixelFormat::bgra;
}

std::optional<VideoSampleBufferRef> SyntheticCameraCapture::copy(const SyntheticCameraFrame& frame,
                                                                 PixelBufferPool& pool, int limit) {
    // The pool was sized from the probe; a frame of another size or format gets no sample rather
    // than a partial picture.
    if (pool.width() != frame.width || pool.height() != frame.height || pool.format() != pixelFormat(frame.format))
        return std::nullopt;
    auto made = pool.makeBuffer(limit);
    auto* buffer = std::get_if<PixelBufferRef>(&made);
    // Equal plane counts keep the index below valid for both the frame and the buffer.
    if (!buffer || (*buffer)->planeCount() != frame.planeCount)
        return std::nullopt;
    for (int p = 0; p < frame.planeCount; ++p) {
        const auto& from = frame.planes[p];
        const auto& to = (*buffer)->plane(p);
        // Bounded by both sides: neither plane is read or written past its rows.
        const std::int64_t rowBytes = std::min(from.rowBytes, to.rowBytes);
        const std::int64_t rows = std::min(from.rows, to.rows);
        // Row by row because the strides may differ: with strides 1920 and 2048, row 2 starts at
        // byte 3840 in one and 4096 in the other.
        for (std::int64_t row = 0; row < rows; ++row)
            std::memcpy(to.data + row * to.stride, from.data + row * from.stride, static_cast<std::size_t>(rowBytes));
    }
    return sampleOf(frame, std::move(*buffer));
}

std::optional<VideoSampleBufferRef> SyntheticCameraCapture::share(const SyntheticCameraFrame& frame,
                                                                  const std::shared_ptr<std::atomic<int>>& held,
                                                                  int limit) {
    // Without storage nothing could keep the frame's memory alive after this call.
    if (!frame.storage) return std::nullopt;
    // Takes the slot first, then checks the count as it was before: with a limit of 4, a count of
    // 3 passes and becomes 4, while a count of 4 is refused and the addition undone.
    if (held->fetch_add(1) >= limit) {
        held->fetch_sub(1);
        return std::nullopt;
    }
    // The count goes down when the last holder of the picture lets it go.
    std::shared_ptr<const void> keeper(frame.storage.get(), [storage = frame.storage, held](const void*) mutable {
        // The memory is let go before the count falls, so a freed slot never stands for memory
        // this picture still holds.
        storage.reset();
        held->fetch_sub(1);
    });
    std::vector<PixelBuffer::Plane> planes;
    for (int p = 0; p < frame.planeCount; ++p) {
        const auto& plane = frame.planes[p];
        // Drawn on downstream only when no other picture shares the memory.
        planes.push_back({const_cast<std::uint8_t*>(plane.data), plane.stride, plane.rowBytes, plane.rows});
    }
    std::shared_ptr<PixelBuffer> buffer = PixelBuffer::wrap(frame.width, frame.height, pixelFormat(frame.format),
                                                            planes, std::move(keeper), frame.writable);
    // No decrement here: the keeper's release already gives the slot back when no buffer was made.
    if (!buffer) return std::nullopt;
    return sampleOf(frame, std::move(buffer));
}

// Shared and copied pictures draw on one budget: if bufferLimit were 8 and 3 pictures were held,
// the copy would be made with a limit of 5.
std::optional<VideoSampleBufferRef> SyntheticCameraCapture::take(const SyntheticCameraFrame& frame,
                                                                 PixelBufferPool& pool,
                                                                 const std::shared_ptr<std::atomic<int>>& held) {
    if (frame.storage) {
        if (auto shared = share(frame, held, sharedLimit)) {
            // What a backlog copied goes once it has sat idle.
            pool.releaseIdle();
            return shared;
        }
    }
    // Only this camera's thread adds to the count, so it can only have
    // fallen by the time the copy is made.
    return copy(frame, pool, bufferLimit - held->load());
}

std::optional<std::string> SyntheticCameraCapture::start(SampleHandler onSample, EndHandler onEnd) {
    // Ends any earlier run before its pool is replaced.
    stop();
    auto probed = SyntheticCamera::probe(camera_.graph());
    if (auto* error = std::get_if<std::string>(&probed))
        return *error;
    const auto& description = std::get<SyntheticCameraDescription>(probed);
    auto made = PixelBufferPool::make(description.width, description.height, pixelFormat(description.format), 3);
    if (!std::holds_alternative<std::shared_ptr<PixelBufferPool>>(made))
        return std::string("the graph's picture size cannot be captured");
    pool_ = std::get<std::shared_ptr<PixelBufferPool>>(made);
    // The handler owns references to the pool and the counter, so it does not depend on pool_
    // staying the same. Pictures still out when this object goes can likewise lower the counter
    // safely, as each holds its own reference.
    return camera_.start(
        [this, pool = pool_, held = held_, onSample = std::move(onSample)](const SyntheticCameraFrame& frame) {
            auto sample = take(frame, *pool, held);
            if (sample)
                onSample(std::move(*sample));
            else
                ++dropped_;
        },
        std::move(onEnd));
}

// The pool and the counter stay as they are, so pictures still held downstream go on counting
// against the limits after a restart.
void SyntheticCameraCapture::stop() { camera_.stop(); }

} // namespace kestrin
