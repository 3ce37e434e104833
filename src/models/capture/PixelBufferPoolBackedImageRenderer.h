#pragma once

#include "foundation/FramePace.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBufferLayer.h"
#include "models/capture/PixelBuffer.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <utility>
#include <variant>
#include <vector>

namespace kestrin {

class SerialQueue;

// One composited frame to render: the captured picture, turned and mirrored
// by the orientation, and the widget layers over it, lowest first. Layers
// are already in the writer's format and laid out on the oriented picture.
struct CompositeFrame {
    PixelBufferRef frame;
    ImageOrientation orientation = ImageOrientation::up;
    std::vector<std::shared_ptr<const PixelBufferLayer>> layers;
};

// The size of a width x height picture once oriented: a quarter turn (5 to 8) swaps the sides.
std::pair<std::int32_t, std::int32_t> orientedSize(std::int32_t width, std::int32_t height,
                                                   ImageOrientation orientation);

enum class RenderError { noPool, poolExhausted, renderRefused, renderFailed };

// The work that fills a pooled buffer from a composited frame.
class FrameRenderEngine {
public:
    using Done = std::function<void(std::optional<RenderError>)>;
    virtual ~FrameRenderEngine() = default;
    // Starts filling target; done runs once, on the engine's thread. A
    // refusal is returned at once, and then done never runs.
    virtual std::optional<RenderError> start(const CompositeFrame& frame, const PixelBufferRef& target, Done done) = 0;
    // The same work on the calling thread, done having run when it returns,
    // for a caller whose thread is idle until its next frame; an engine
    // without such a path starts as above.
    virtual std::optional<RenderError> startHere(const CompositeFrame& frame, const PixelBufferRef& target, Done done) {
        return start(frame, target, std::move(done));
    }
};

// Fills the buffer on worker threads: the frame copied (or converted from
// BGRA, RGBA, UYVY, NV12 or I420) and oriented in the same pass where the
// formats agree, then each layer blended over its rectangle only. RGB into YUV uses libyuv's BT.601 studio range, YUV into
// BGRA BT.709.
std::shared_ptr<FrameRenderEngine> makeCompositingRenderEngine(int workers);

// Preview pictures drawn again once nothing else holds them: a preview made
// afresh 30 times a second would otherwise allocate and free a picture of
// megabytes each frame. The one let go last is drawn first, so the extras of
// a slow moment (a take's start) sit unused and go after idleRelease, as the
// pixel buffer pools' spares do. Any thread.
class PreviewImagePool {
public:
    static constexpr std::size_t kept = 4;

    explicit PreviewImagePool(std::chrono::steady_clock::duration idleRelease = PixelBufferPool::defaultIdleRelease)
        : idleRelease_(idleRelease) {}

    // A picture of that size that no one else holds, or a new one.
    QImage take(std::int32_t width, std::int32_t height);
    // Given out: it is drawn into again only after every copy of it is gone.
    void keep(const QImage& image);

private:
    struct Kept {
        QImage image;
        std::chrono::steady_clock::time_point given;
    };

    const std::chrono::steady_clock::duration idleRelease_;
    std::mutex lock_;
    // Oldest given out first.
    std::vector<Kept> images_;
};

// Renders every composited frame into a buffer from a pool kept for the
// current oriented picture size, in the writer's pixel format (or, for a
// frame already in that format and upright whose maker lets the last holder
// draw on it, into the frame itself: its maker's limit then bounds the
// frames held, as the pool's does its buffers), and makes the preview
// picture from it at most at the display's rate. Work runs one item at a time
// on its own render queue, or on the host's thread when one is given and a
// slot is free; at most inFlightLimit renders run at once, and a pool with 30
// buffers out refuses the next render rather than growing. While nothing
// else renders and a render takes well under the time between frames, the
// host's thread composites the frame itself rather than waking a worker.
class PixelBufferPoolBackedImageRenderer : public std::enable_shared_from_this<PixelBufferPoolBackedImageRenderer> {
public:
    static constexpr int minimumBufferCount = 30;
    static constexpr int allocationThreshold = 30;

    struct Options {
        PixelFormat format = PixelFormat::bgra;
        int inFlightLimit = 3;
        // The preview is at most this wide, and made at most this often.
        std::int32_t previewMaxWidth = 1920;
        std::chrono::steady_clock::duration previewInterval = std::chrono::milliseconds(16);
    };
    struct Output {
        PixelBufferRef pixelBuffer;
        std::optional<QImage> image; // none between preview intervals
    };
    using Completion = std::function<void(std::variant<Output, RenderError>)>;

    // host: the queue frames are handed over from. A render with a free slot
    // starts on its thread, after the caller's work, so the hand-over wakes
    // no other thread (and, while the host would be idle until the next
    // frame, is composited there too); one that would wait for a slot waits
    // on the renderer's own thread. None: every render starts there.
    static std::shared_ptr<PixelBufferPoolBackedImageRenderer> make(Options options,
                                                                     std::shared_ptr<FrameRenderEngine> engine,
                                                                     std::shared_ptr<SerialQueue> host = nullptr);
    ~PixelBufferPoolBackedImageRenderer();

    // Returns at once; the completion runs at most once, on the completion
    // queue, and never when the renderer is gone before the work ran.
    void render(CompositeFrame frame, std::shared_ptr<SerialQueue> completionQueue, Completion completion);

    std::shared_ptr<PixelBufferPool> pixelBufferPool() const;
    const std::shared_ptr<SerialQueue>& renderQueue() const { return renderQueue_; }

private:
    PixelBufferPoolBackedImageRenderer(Options options, std::shared_ptr<FrameRenderEngine> engine,
                                       const std::shared_ptr<SerialQueue>& host);
    // slotTaken: the caller already holds a slot in flight, on the host's thread.
    void renderNow(const CompositeFrame& frame, const std::shared_ptr<SerialQueue>& completionQueue,
                   const Completion& completion, bool slotTaken);
    // On the host's thread: this render alone, and short beside the frames' gap.
    bool composeOnHost() const;
    // The frame's own picture is the render's buffer: in the writer's
    // format, upright, drawable and held by this render alone.
    bool drawsInPlace(const CompositeFrame& frame) const;
    std::variant<std::shared_ptr<PixelBufferPool>, RenderError> pool(std::int32_t width, std::int32_t height);
    std::optional<QImage> previewImage(const PixelBufferRef& buffer);

    const Options options_;
    const std::shared_ptr<FrameRenderEngine> engine_;
    std::shared_ptr<SerialQueue> renderQueue_;
    // On the host's thread; none without a host.
    std::shared_ptr<SerialQueue> hostedQueue_;
    std::shared_ptr<std::counting_semaphore<64>> renderSemaphore_;
    // Renders handed to the render queue that have not yet taken their slot.
    std::shared_ptr<std::atomic<int>> waitingForSlot_;
    // Renders the engine is working on.
    std::shared_ptr<std::atomic<int>> rendering_;
    // The pace of frames handed over on the host (noted on its thread).
    FramePace handOvers_;
    // A render's time from its start to done, smoothed, in nanoseconds (0
    // while unknown).
    std::shared_ptr<std::atomic<std::int64_t>> renderTime_;
    mutable std::mutex poolLock_;
    std::shared_ptr<PixelBufferPool> pixelBufferPool_;
    std::mutex previewLock_;
    std::chrono::steady_clock::time_point lastPreview_{};
    PreviewImagePool previewImages_;
};

// A picture for the preview from a rendered buffer: BGRA shared as it is,
// YUV scaled to at most maxWidth and converted (BT.709). No maxWidth: the
// buffer's own size, the picture exactly as recorded. A pool: the YUV
// picture is drawn into one of its pictures.
QImage previewImage(const PixelBufferRef& buffer, std::optional<std::int32_t> maxWidth,
                    PreviewImagePool* pool = nullptr);

} // namespace kestrin
