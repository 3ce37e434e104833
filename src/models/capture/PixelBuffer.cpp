#include "models/capture/PixelBuffer.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace kestrin {

namespace {
constexpr std::int64_t alignment = 64;
// From this size on the memory is mapped on its own: below it the
// allocator's small-block reuse is cheaper than a mapping's page faults.
constexpr std::size_t mappedFrom = std::size_t(1) << 20;
std::int64_t aligned(std::int64_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }

struct PlaneShape {
    std::int64_t rowBytes;
    std::int64_t rows;
};

std::vector<PlaneShape> shapes(std::int64_t w, std::int64_t h, PixelFormat format) {
    switch (format) {
    case PixelFormat::bgra: return {{w * 4, h}};
    case PixelFormat::nv12: return {{w, h}, {w, h / 2}};
    case PixelFormat::i420: return {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}};
    case PixelFormat::yuv422p10: return {{w * 2, h}, {w, h}, {w, h}};
    case PixelFormat::rgba: return {{w * 4, h}};
    case PixelFormat::uyvy422: return {{w * 2, h}};
    }
    return {};
}

bool subsamplesWidth(PixelFormat f) { return f != PixelFormat::bgra && f != PixelFormat::rgba; }
bool subsamplesHeight(PixelFormat f) { return f == PixelFormat::nv12 || f == PixelFormat::i420; }
} // namespace

PixelBuffer::Storage::Storage(std::size_t bytes) : size(bytes) {
    if (bytes == 0) return;
    if (bytes >= mappedFrom) {
        void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        data = static_cast<std::uint8_t*>(pages);
        mapped = true;
    } else {
        data = new std::uint8_t[bytes]();
    }
}

PixelBuffer::Storage::~Storage() {
    if (mapped) {
        ::munmap(data, size);
    } else {
        delete[] data;
    }
}

namespace {
bool acceptedSize(std::int32_t width, std::int32_t height, PixelFormat format) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384 && !(subsamplesWidth(format) && width % 2) &&
           !(subsamplesHeight(format) && height % 2);
}
} // namespace

std::unique_ptr<PixelBuffer> PixelBuffer::make(std::int32_t width, std::int32_t height, PixelFormat format) {
    if (!acceptedSize(width, height, format)) return nullptr;
    std::int64_t total = alignment; // room to align the first plane
    const auto planeShapes = shapes(width, height, format);
    for (const auto& shape : planeShapes) {
        total += aligned(shape.rowBytes) * shape.rows;
    }
    std::unique_ptr<PixelBuffer> buffer(new PixelBuffer(static_cast<std::size_t>(total)));
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->format_ = format;
    auto* base = buffer->storage_.data;
    const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % alignment;
    std::uint8_t* next = base + (misalignment ? alignment - static_cast<std::int64_t>(misalignment) : 0);
    for (const auto& shape : planeShapes) {
        const std::int64_t stride = aligned(shape.rowBytes);
        buffer->planes_.push_back({next, stride, shape.rowBytes, shape.rows});
        next += stride * shape.rows;
    }
    return buffer;
}

std::unique_ptr<PixelBuffer> PixelBuffer::wrap(std::int32_t width, std::int32_t height, PixelFormat format,
                                               const std::vector<Plane>& planes, std::shared_ptr<const void> keeper,
                                               bool drawable) {
    if (!acceptedSize(width, height, format)) return nullptr;
    const auto planeShapes = shapes(width, height, format);
    if (planes.size() != planeShapes.size()) return nullptr;
    std::unique_ptr<PixelBuffer> buffer(new PixelBuffer(0));
    std::size_t total = 0;
    for (std::size_t p = 0; p < planes.size(); ++p) {
        const auto& plane = planes[p];
        const auto& shape = planeShapes[p];
        if (!plane.data || plane.stride < shape.rowBytes || plane.rows < shape.rows) return nullptr;
        buffer->planes_.push_back({plane.data, plane.stride, shape.rowBytes, shape.rows});
        total += static_cast<std::size_t>(plane.stride * shape.rows);
    }
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->format_ = format;
    buffer->storage_.size = total;
    buffer->keeper_ = std::move(keeper);
    buffer->drawable_ = drawable;
    return buffer;
}

std::unique_ptr<PixelBuffer> PixelBuffer::copy() const {
    auto copy = make(width_, height_, format_);
    if (!copy) return nullptr;
    for (std::size_t p = 0; p < planes_.size(); ++p) {
        const auto& from = planes_[p];
        const auto& to = copy->planes_[p];
        if (from.stride == to.stride) {
            std::memcpy(to.data, from.data, static_cast<std::size_t>(from.stride * from.rows));
            continue;
        }
        // A wrapped picture's rows may be spaced otherwise than a made one's.
        for (std::int64_t row = 0; row < from.rows; ++row)
            std::memcpy(to.data + row * to.stride, from.data + row * from.stride, static_cast<std::size_t>(from.rowBytes));
    }
    return copy;
}

PixelBufferPool::PixelBufferPool(std::int32_t width, std::int32_t height, PixelFormat format, int minimumBufferCount,
                                 std::chrono::steady_clock::duration idleRelease)
    : width_(width), height_(height), format_(format), minimumBufferCount_(minimumBufferCount),
      idleRelease_(idleRelease) {}

std::variant<std::shared_ptr<PixelBufferPool>, PixelBufferPoolError>
PixelBufferPool::make(std::int32_t width, std::int32_t height, PixelFormat format, int minimumBufferCount,
                      std::chrono::steady_clock::duration idleRelease) {
    // One trial buffer checks the size once, and is the pool's first.
    auto first = PixelBuffer::make(width, height, format);
    if (!first) {
        return PixelBufferPoolError::invalidSize;
    }
    std::shared_ptr<PixelBufferPool> pool(new PixelBufferPool(width, height, format, minimumBufferCount, idleRelease));
    pool->free_.push_back({std::move(first), std::chrono::steady_clock::now()});
    pool->allocated_ = 1;
    return pool;
}

std::vector<std::unique_ptr<PixelBuffer>> PixelBufferPool::takeIdle(std::chrono::steady_clock::time_point now) {
    std::vector<std::unique_ptr<PixelBuffer>> idle;
    std::size_t count = 0;
    while (count < free_.size() && now - free_[count].since >= idleRelease_) ++count;
    for (std::size_t i = 0; i < count; ++i) idle.push_back(std::move(free_[i].buffer));
    free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(count));
    allocated_ -= static_cast<int>(count);
    return idle;
}

std::variant<PixelBufferRef, PixelBufferPoolError> PixelBufferPool::makeBuffer(int allocationThreshold) {
    std::unique_ptr<PixelBuffer> buffer;
    // Freed after the lock is let go: unmapping a picture takes a while.
    std::vector<std::unique_ptr<PixelBuffer>> idle;
    {
        const std::lock_guard guard(lock_);
        if (inUse_ >= allocationThreshold) {
            return PixelBufferPoolError::exhausted;
        }
        if (!free_.empty()) {
            buffer = std::move(free_.back().buffer);
            free_.pop_back();
        }
        idle = takeIdle(std::chrono::steady_clock::now());
        ++inUse_;
    }
    if (!buffer) {
        buffer = PixelBuffer::make(width_, height_, format_);
        const std::lock_guard guard(lock_);
        ++allocated_;
    }
    std::weak_ptr<PixelBufferPool> pool = weak_from_this();
    return PixelBufferRef(buffer.release(), [pool](PixelBuffer* returned) {
        if (const auto owner = pool.lock()) {
            owner->giveBack(returned);
        } else {
            delete returned;
        }
    });
}

void PixelBufferPool::releaseIdle() {
    // Declared before the lock: freed after it is let go.
    std::vector<std::unique_ptr<PixelBuffer>> idle;
    const std::lock_guard guard(lock_);
    idle = takeIdle(std::chrono::steady_clock::now());
}

void PixelBufferPool::giveBack(PixelBuffer* buffer) {
    const std::lock_guard guard(lock_);
    --inUse_;
    free_.push_back({std::unique_ptr<PixelBuffer>(buffer), std::chrono::steady_clock::now()});
}

int PixelBufferPool::allocatedCount() const {
    const std::lock_guard guard(lock_);
    return allocated_;
}

int PixelBufferPool::inUseCount() const {
    const std::lock_guard guard(lock_);
    return inUse_;
}

} // namespace kestrin
