#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace kestrin {

// Pixel formats of frames: BGRA (premultiplied, as Qt's ARGB32 in memory),
// the writer's NV12 and I420 for H.264 and HEVC, 10-bit 4:2:2 planar
// (16-bit little-endian words) for ProRes, and the packed formats network
// senders deliver: RGBA bytes and 8-bit 4:2:2 in Cb Y'0 Cr Y'1 order.
enum class PixelFormat { bgra, nv12, i420, yuv422p10, rgba, uyvy422 };

// One picture in memory: up to three planes, rows 64-byte aligned.
class PixelBuffer {
public:
    struct Plane {
        std::uint8_t* data = nullptr;
        std::int64_t stride = 0; // bytes per row
        std::int64_t rowBytes = 0;
        std::int64_t rows = 0;
    };

    // None when the size is not positive, beyond 16384 on a side, or odd
    // where the format subsamples chroma.
    static std::unique_ptr<PixelBuffer> make(std::int32_t width, std::int32_t height, PixelFormat format);
    // Planes in memory another owner holds (a decoder's or a graph's
    // picture), kept alive by `keeper` for as long as the buffer lives, so
    // that a source hands its picture on without copying it. None when the
    // size is refused as by make, or the planes do not hold the picture.
    // drawable: as setDrawableWhenUnshared.
    static std::unique_ptr<PixelBuffer> wrap(std::int32_t width, std::int32_t height, PixelFormat format,
                                             const std::vector<Plane>& planes, std::shared_ptr<const void> keeper,
                                             bool drawable = false);
    // The same picture in memory of its own, outside any pool.
    std::unique_ptr<PixelBuffer> copy() const;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    PixelFormat format() const { return format_; }
    int planeCount() const { return static_cast<int>(planes_.size()); }
    const Plane& plane(int index) const { return planes_[static_cast<std::size_t>(index)]; }
    std::size_t byteSize() const { return storage_.size; }
    // Set by the maker: the holder of the last reference may draw on the
    // picture itself (the compositor blends the layers into it rather than
    // into a copy). Only for memory no other picture shares, from a maker
    // that drops no frame while its buffers are held longer.
    bool drawableWhenUnshared() const { return drawable_; }
    void setDrawableWhenUnshared(bool drawable) { drawable_ = drawable; }

private:
    // The pixels' memory, zero at first. A picture's worth is mapped from the
    // system on its own and unmapped when freed, so that frames let go (the
    // copies that wait while the encoder starts, a pool's buffers once the
    // pool is gone) give their memory back at once rather than staying in
    // the allocator's arenas.
    struct Storage {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        bool mapped = false;
        explicit Storage(std::size_t bytes);
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        ~Storage();
    };

    explicit PixelBuffer(std::size_t bytes) : storage_(bytes) {}
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    PixelFormat format_ = PixelFormat::bgra;
    bool drawable_ = false;
    Storage storage_; // empty for a wrapped picture, its size then the planes'
    std::shared_ptr<const void> keeper_;
    std::vector<Plane> planes_;
};
using PixelBufferRef = std::shared_ptr<PixelBuffer>;

enum class PixelBufferPoolError { invalidSize, exhausted };

// Reusable buffers of one size and format. A buffer goes back to the pool
// when its last reference is dropped, also after the pool itself is gone
// (it is then freed). A spare that has not been handed out for idleRelease
// is freed, so that what a slow moment made (a recording's start, a stall
// of the encoder) does not stay resident for good; the pool makes it again
// when it is needed. Thread-safe.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    static constexpr std::chrono::milliseconds defaultIdleRelease{2000};

    static std::variant<std::shared_ptr<PixelBufferPool>, PixelBufferPoolError>
    make(std::int32_t width, std::int32_t height, PixelFormat format, int minimumBufferCount,
         std::chrono::steady_clock::duration idleRelease = defaultIdleRelease);

    // A free buffer, or a new one while fewer than the threshold are in use;
    // refused when that many are out, so the pool never grows without bound.
    std::variant<PixelBufferRef, PixelBufferPoolError> makeBuffer(int allocationThreshold);
    // Frees the spares idle for idleRelease, as makeBuffer does: for a pool
    // asked for a buffer only now and then.
    void releaseIdle();

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    PixelFormat format() const { return format_; }
    int minimumBufferCount() const { return minimumBufferCount_; }
    // Buffers made so far, and those handed out now.
    int allocatedCount() const;
    int inUseCount() const;

private:
    PixelBufferPool(std::int32_t width, std::int32_t height, PixelFormat format, int minimumBufferCount,
                    std::chrono::steady_clock::duration idleRelease);
    void giveBack(PixelBuffer* buffer);
    // The spares idle for idleRelease at `now`, taken out of the free list; the lock is held.
    std::vector<std::unique_ptr<PixelBuffer>> takeIdle(std::chrono::steady_clock::time_point now);

    const std::int32_t width_;
    const std::int32_t height_;
    const PixelFormat format_;
    const int minimumBufferCount_;
    const std::chrono::steady_clock::duration idleRelease_;
    mutable std::mutex lock_;
    struct Spare {
        std::unique_ptr<PixelBuffer> buffer;
        std::chrono::steady_clock::time_point since; // when it came back
    };
    // The most recently given back last: it is handed out first, so the
    // front ones are those the pool could do without.
    std::vector<Spare> free_;
    int allocated_ = 0;
    int inUse_ = 0;
};

} // namespace kestrin
