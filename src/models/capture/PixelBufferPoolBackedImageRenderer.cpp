#include "models/capture/PixelBufferPoolBackedImageRenderer.h"

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrin {

namespace {

void copyPlane(const PixelBuffer::Plane& from, const PixelBuffer::Plane& to) {
    libyuv::CopyPlane(from.data, static_cast<int>(from.stride), to.data, static_cast<int>(to.stride),
                      static_cast<int>(to.rowBytes), static_cast<int>(to.rows));
}

// 8-bit 4:2:0 or 4:2:2 planes widened into a 10-bit 4:2:2 target; chroma
// rows are repeated when the source has half as many.
void widen(const std::uint8_t* y, std::int64_t yStride, const std::uint8_t* u, std::int64_t uStride,
           const std::uint8_t* v, std::int64_t vStride, std::int64_t chromaStep, bool halfHeight, PixelBuffer& target) {
    const std::int64_t w = target.width();
    const std::int64_t h = target.height();
    auto to10 = [](std::uint8_t value) { return static_cast<std::uint16_t>((value << 2) | (value >> 6)); };
    for (std::int64_t row = 0; row < h; ++row) {
        auto* ty = reinterpret_cast<std::uint16_t*>(target.plane(0).data + row * target.plane(0).stride);
        for (std::int64_t column = 0; column < w; ++column) {
            ty[column] = to10(y[row * yStride + column]);
        }
        const std::int64_t chromaRow = halfHeight ? row / 2 : row;
        auto* tu = reinterpret_cast<std::uint16_t*>(target.plane(1).data + row * target.plane(1).stride);
        auto* tv = reinterpret_cast<std::uint16_t*>(target.plane(2).data + row * target.plane(2).stride);
        for (std::int64_t column = 0; column < w / 2; ++column) {
            tu[column] = to10(u[chromaRow * uStride + column * chromaStep]);
            tv[column] = to10(v[chromaRow * vStride + column * chromaStep]);
        }
    }
}

// Scratch planes of one picture, I422 (every chroma row) or packed BGRA:
// the thread's own of each kind, kept and only grown, since every frame of a
// conversion that needs them would otherwise make and clear a picture's
// worth. Each conversion writes every byte it reads back.
struct Scratch {
    std::vector<std::uint8_t> y, u, v;
    int yStride = 0, chromaStride = 0;
    static Scratch& i422(int w, int h) {
        thread_local Scratch s;
        s.yStride = w;
        s.chromaStride = w / 2;
        s.y.resize(std::max(s.y.size(), static_cast<std::size_t>(w) * h));
        s.u.resize(std::max(s.u.size(), static_cast<std::size_t>(w / 2) * h));
        s.v.resize(s.u.size());
        return s;
    }
    static Scratch& bgra(int w, int h) {
        thread_local Scratch s;
        s.yStride = w * 4;
        s.y.resize(std::max(s.y.size(), static_cast<std::size_t>(w) * 4 * h));
        return s;
    }
};

// Packed BGRA into the 10-bit 4:2:2 target: 4:2:2 keeps every chroma row, so
// convert to I422 in a scratch of that shape first.
bool bgraToTenBit(const std::uint8_t* bgra, int stride, PixelBuffer& target) {
    const int w = target.width();
    const int h = target.height();
    auto& s = Scratch::i422(w, h);
    if (libyuv::ARGBToI422(bgra, stride, s.y.data(), s.yStride, s.u.data(), s.chromaStride, s.v.data(),
                           s.chromaStride, w, h) != 0) {
        return false;
    }
    widen(s.y.data(), s.yStride, s.u.data(), s.chromaStride, s.v.data(), s.chromaStride, 1, false, target);
    return true;
}

// ---- Orientation ----

// Bytes of one sample and the chroma subsampling of a plane; none for packed 4:2:2.
struct PlaneShape {
    int bytes = 1;
    int horizontal = 1;
    int vertical = 1;
};

std::optional<PlaneShape> planeShape(PixelFormat format, int plane) {
    switch (format) {
    case PixelFormat::bgra:
    case PixelFormat::rgba: return PlaneShape{4, 1, 1};
    case PixelFormat::nv12: return plane == 0 ? PlaneShape{1, 1, 1} : PlaneShape{2, 2, 2};
    case PixelFormat::i420: return plane == 0 ? PlaneShape{1, 1, 1} : PlaneShape{1, 2, 2};
    case PixelFormat::yuv422p10: return plane == 0 ? PlaneShape{2, 1, 1} : PlaneShape{2, 2, 1};
    case PixelFormat::uyvy422: return std::nullopt;
    }
    return std::nullopt;
}

// The source pixel (in a w x h picture) that lands at (x, y) of the oriented picture.
std::pair<int, int> sourceOf(ImageOrientation orientation, int w, int h, int x, int y) {
    using O = ImageOrientation;
    switch (orientation) {
    case O::up: return {x, y};
    case O::upMirrored: return {w - 1 - x, y};
    case O::down: return {w - 1 - x, h - 1 - y};
    case O::downMirrored: return {x, h - 1 - y};
    case O::leftMirrored: return {y, x};
    case O::right: return {y, h - 1 - x};
    case O::rightMirrored: return {w - 1 - y, h - 1 - x};
    case O::left: return {w - 1 - y, x};
    }
    return {x, y};
}

template <int Bytes>
void copyRun(const std::uint8_t* from, std::ptrdiff_t step, std::uint8_t* to, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i, from += step, to += Bytes) std::memcpy(to, from, Bytes);
}

// One plane of the source into the same plane of the oriented target: every
// target row is one run through the source, along a row or down a column.
void orientPlane(const PixelBuffer::Plane& from, const PixelBuffer::Plane& to, PlaneShape shape, int w, int h,
                 ImageOrientation orientation) {
    const std::int64_t samples = to.rowBytes / shape.bytes;
    for (std::int64_t row = 0; row < to.rows; ++row) {
        const int lumaY = static_cast<int>(row) * shape.vertical;
        const auto [x0, y0] = sourceOf(orientation, w, h, 0, lumaY);
        const auto [x1, y1] = sourceOf(orientation, w, h, shape.horizontal, lumaY);
        // One target sample further moves the source by one sample along a row or by rows down a column.
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>((x1 - x0) / shape.horizontal) * shape.bytes +
                                    static_cast<std::ptrdiff_t>((y1 - y0) / shape.vertical) * from.stride;
        const std::uint8_t* start = from.data + static_cast<std::ptrdiff_t>(y0 / shape.vertical) * from.stride +
                                    static_cast<std::ptrdiff_t>(x0 / shape.horizontal) * shape.bytes;
        std::uint8_t* out = to.data + row * to.stride;
        switch (shape.bytes) {
        case 1: copyRun<1>(start, step, out, samples); break;
        case 2: copyRun<2>(start, step, out, samples); break;
        default: copyRun<4>(start, step, out, samples); break;
        }
    }
}

// A frame into a target of the same planar format, oriented.
bool orient(const PixelBuffer& frame, PixelBuffer& target, ImageOrientation orientation) {
    if (frame.format() != target.format()) return false;
    if (orientedSize(frame.width(), frame.height(), orientation) != std::pair{target.width(), target.height()}) {
        return false;
    }
    for (int i = 0; i < target.planeCount(); ++i) {
        const auto shape = planeShape(target.format(), i);
        if (!shape) return false;
        orientPlane(frame.plane(i), target.plane(i), *shape, frame.width(), frame.height(), orientation);
    }
    return true;
}

bool fillUpright(const PixelBuffer& frame, PixelBuffer& target);

// The frame into the target, converted and oriented. The same format is
// oriented straight into the target; another is converted first into a
// scratch of the worker's own, kept while the size and format stay.
bool fill(const PixelBuffer& frame, PixelBuffer& target, ImageOrientation orientation) {
    if (orientation == ImageOrientation::up) return fillUpright(frame, target);
    if (frame.format() == target.format() && planeShape(frame.format(), 0)) return orient(frame, target, orientation);
    thread_local std::unique_ptr<PixelBuffer> scratch;
    if (!scratch || scratch->width() != frame.width() || scratch->height() != frame.height() ||
        scratch->format() != target.format()) {
        scratch = PixelBuffer::make(frame.width(), frame.height(), target.format());
        if (!scratch) return false;
    }
    return fillUpright(frame, *scratch) && orient(*scratch, target, orientation);
}

// The frame into the target, converting where the formats differ.
bool fillUpright(const PixelBuffer& frame, PixelBuffer& target) {
    if (frame.width() != target.width() || frame.height() != target.height()) {
        return false;
    }
    const int w = target.width();
    const int h = target.height();
    const auto& f = [&](int i) -> const PixelBuffer::Plane& { return frame.plane(i); };
    const auto& t = [&](int i) -> const PixelBuffer::Plane& { return target.plane(i); };
    auto s = [](const PixelBuffer::Plane& p) { return static_cast<int>(p.stride); };
    using F = PixelFormat;
    if (frame.format() == target.format()) {
        for (int i = 0; i < target.planeCount(); ++i) {
            copyPlane(f(i), t(i));
        }
        return true;
    }
    if (target.format() == F::yuv422p10) {
        switch (frame.format()) {
        case F::nv12:
            widen(f(0).data, f(0).stride, f(1).data, f(1).stride, f(1).data + 1, f(1).stride, 2, true, target);
            return true;
        case F::i420:
            widen(f(0).data, f(0).stride, f(1).data, f(1).stride, f(2).data, f(2).stride, 1, true, target);
            return true;
        case F::bgra: return bgraToTenBit(f(0).data, s(f(0)), target);
        case F::rgba: {
            auto& scratch = Scratch::bgra(w, h);
            return libyuv::ABGRToARGB(f(0).data, s(f(0)), scratch.y.data(), scratch.yStride, w, h) == 0 &&
                   bgraToTenBit(scratch.y.data(), scratch.yStride, target);
        }
        case F::uyvy422: {
            auto& scratch = Scratch::i422(w, h);
            if (libyuv::UYVYToI422(f(0).data, s(f(0)), scratch.y.data(), scratch.yStride, scratch.u.data(),
                                   scratch.chromaStride, scratch.v.data(), scratch.chromaStride, w, h) != 0) {
                return false;
            }
            widen(scratch.y.data(), scratch.yStride, scratch.u.data(), scratch.chromaStride, scratch.v.data(),
                  scratch.chromaStride, 1, false, target);
            return true;
        }
        case F::yuv422p10: return false;
        }
    }
    switch (frame.format()) {
    case F::bgra:
        if (target.format() == F::nv12) {
            return libyuv::ARGBToNV12(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), w, h) == 0;
        }
        if (target.format() == F::i420) {
            return libyuv::ARGBToI420(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), t(2).data, s(t(2)), w,
                                      h) == 0;
        }
        return false;
    case F::nv12:
        if (target.format() == F::i420) {
            return libyuv::NV12ToI420(f(0).data, s(f(0)), f(1).data, s(f(1)), t(0).data, s(t(0)), t(1).data, s(t(1)),
                                      t(2).data, s(t(2)), w, h) == 0;
        }
        if (target.format() == F::bgra) {
            return libyuv::NV12ToARGBMatrix(f(0).data, s(f(0)), f(1).data, s(f(1)), t(0).data, s(t(0)),
                                            &libyuv::kYuvH709Constants, w, h) == 0;
        }
        return false;
    case F::i420:
        if (target.format() == F::nv12) {
            return libyuv::I420ToNV12(f(0).data, s(f(0)), f(1).data, s(f(1)), f(2).data, s(f(2)), t(0).data, s(t(0)),
                                      t(1).data, s(t(1)), w, h) == 0;
        }
        if (target.format() == F::bgra) {
            return libyuv::I420ToARGBMatrix(f(0).data, s(f(0)), f(1).data, s(f(1)), f(2).data, s(f(2)), t(0).data,
                                            s(t(0)), &libyuv::kYuvH709Constants, w, h) == 0;
        }
        return false;
    // Libyuv's "ABGR" is R, G, B, A in memory: our RGBA.
    case F::rgba:
        if (target.format() == F::bgra) {
            return libyuv::ABGRToARGB(f(0).data, s(f(0)), t(0).data, s(t(0)), w, h) == 0;
        }
        if (target.format() == F::nv12) {
            return libyuv::ABGRToNV12(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), w, h) == 0;
        }
        if (target.format() == F::i420) {
            return libyuv::ABGRToI420(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), t(2).data, s(t(2)), w,
                                      h) == 0;
        }
        return false;
    case F::uyvy422:
        if (target.format() == F::nv12) {
            return libyuv::UYVYToNV12(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), w, h) == 0;
        }
        if (target.format() == F::i420) {
            return libyuv::UYVYToI420(f(0).data, s(f(0)), t(0).data, s(t(0)), t(1).data, s(t(1)), t(2).data, s(t(2)), w,
                                      h) == 0;
        }
        if (target.format() == F::bgra) {
            // The same BT.709 matrix as the other YUV frames into BGRA.
            auto& scratch = Scratch::i422(w, h);
            return libyuv::UYVYToI422(f(0).data, s(f(0)), scratch.y.data(), scratch.yStride, scratch.u.data(),
                                      scratch.chromaStride, scratch.v.data(), scratch.chromaStride, w, h) == 0 &&
                   libyuv::I422ToARGBMatrix(scratch.y.data(), scratch.yStride, scratch.u.data(), scratch.chromaStride,
                                            scratch.v.data(), scratch.chromaStride, t(0).data, s(t(0)),
                                            &libyuv::kYuvH709Constants, w, h) == 0;
        }
        return false;
    case F::yuv422p10:
        return false;
    }
    return false;
}

class CompositingRenderEngine : public FrameRenderEngine {
public:
    explicit CompositingRenderEngine(int workers) {
        for (int i = 0; i < std::max(workers, 1); ++i) {
            workers_.push_back(SerialQueue::make(QueueLabels::compositor, SerialQueue::Kind::ownThread));
        }
    }
    std::optional<RenderError> start(const CompositeFrame& frame, const PixelBufferRef& target, Done done) override {
        if (!frame.frame || !target) {
            return RenderError::renderRefused;
        }
        const auto index = next_.fetch_add(1) % workers_.size();
        workers_[index]->async([frame, target, done = std::move(done)] { compose(frame, target, done); });
        return std::nullopt;
    }
    std::optional<RenderError> startHere(const CompositeFrame& frame, const PixelBufferRef& target, Done done) override {
        if (!frame.frame || !target) {
            return RenderError::renderRefused;
        }
        compose(frame, target, done);
        return std::nullopt;
    }

private:
    static void compose(const CompositeFrame& frame, const PixelBufferRef& target, const Done& done) {
        // A frame composited in place already holds its picture.
        if (frame.frame != target && !fill(*frame.frame, *target, frame.orientation)) {
            done(RenderError::renderFailed);
            return;
        }
        PixelBufferLayer::blendAll(frame.layers, *target);
        done(std::nullopt);
    }

    std::vector<std::shared_ptr<SerialQueue>> workers_;
    std::atomic<std::size_t> next_{0};
};

// An NV12 picture four times the target's size each way, to the pixels
// libyuv's bilinear scale gives at that ratio: its sampling points fall
// halfway between columns 4i+1 and 4i+2 and rows 4j+1 and 4j+2, so each
// output reads those two rows only. Luma is the average of the rows, then of
// the columns, each rounded up (libyuv's two passes); chroma is the box of
// the same 2 x 2 pairs, rounded to nearest once. Libyuv reads every column of
// each row it blends and, for chroma, has no vector row for this step.
void quarterNV12(const PixelBuffer& from, PixelBuffer& to) {
    const int w = to.width();
    const int h = to.height();
    const auto& fy = from.plane(0);
    const auto& fuv = from.plane(1);
    const auto& ty = to.plane(0);
    const auto& tuv = to.plane(1);
    for (int j = 0; j < h; ++j) {
        const std::uint8_t* a = fy.data + (4 * static_cast<std::int64_t>(j) + 1) * fy.stride;
        const std::uint8_t* b = a + fy.stride;
        std::uint8_t* out = ty.data + j * ty.stride;
        int i = 0;
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi32(0xFF);
        for (; i + 16 <= w; i += 16) {
            __m128i lanes[4];
            for (int k = 0; k < 4; ++k) {
                const auto* pa = reinterpret_cast<const __m128i*>(a + 4 * i + 16 * k);
                const auto* pb = reinterpret_cast<const __m128i*>(b + 4 * i + 16 * k);
                const __m128i rows = _mm_avg_epu8(_mm_loadu_si128(pa), _mm_loadu_si128(pb));
                // Byte 4n+1 becomes the average of bytes 4n+1 and 4n+2.
                const __m128i columns = _mm_avg_epu8(rows, _mm_srli_si128(rows, 1));
                lanes[k] = _mm_and_si128(_mm_srli_epi32(columns, 8), low);
            }
            const __m128i words = _mm_packs_epi32(lanes[0], lanes[1]);
            const __m128i words2 = _mm_packs_epi32(lanes[2], lanes[3]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words2));
        }
#endif
        for (; i < w; ++i) {
            const int c = 4 * i + 1;
            const int left = (a[c] + b[c] + 1) >> 1;
            const int right = (a[c + 1] + b[c + 1] + 1) >> 1;
            out[i] = static_cast<std::uint8_t>((left + right + 1) >> 1);
        }
    }
    const int pairs = (w + 1) / 2;
    for (int j = 0; j < (h + 1) / 2; ++j) {
        const std::uint8_t* a = fuv.data + (4 * static_cast<std::int64_t>(j) + 1) * fuv.stride;
        const std::uint8_t* b = a + fuv.stride;
        std::uint8_t* out = tuv.data + j * tuv.stride;
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i two = _mm_set1_epi16(2);
        // Each half of 16 bytes holds four pairs, of which the sum of pairs
        // 1 and 2 lands in the second 32-bit lane.
        const auto pairOf = [&](__m128i ra, __m128i rb) {
            const __m128i sum = _mm_add_epi16(ra, rb);
            return _mm_srli_si128(_mm_add_epi16(sum, _mm_srli_si128(sum, 4)), 4);
        };
        for (; i + 4 <= pairs; i += 4) {
            __m128i sums[2];
            for (int k = 0; k < 2; ++k) {
                const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * i + 16 * k));
                const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * i + 16 * k));
                sums[k] = _mm_unpacklo_epi32(pairOf(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero)),
                                             pairOf(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero)));
            }
            const __m128i box = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(sums[0], sums[1]), two), 2);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packus_epi16(box, box));
        }
#endif
        for (; i < pairs; ++i) {
            const int c = 8 * i + 2;
            out[2 * i] = static_cast<std::uint8_t>((a[c] + a[c + 2] + b[c] + b[c + 2] + 2) >> 2);
            out[2 * i + 1] = static_cast<std::uint8_t>((a[c + 1] + a[c + 3] + b[c + 1] + b[c + 3] + 2) >> 2);
        }
    }
}

} // namespace

std::pair<std::int32_t, std::int32_t> orientedSize(std::int32_t width, std::int32_t height,
                                                   ImageOrientation orientation) {
    const int value = static_cast<int>(orientation);
    if (value >= 5 && value <= 8) return {height, width};
    return {width, height};
}

std::shared_ptr<FrameRenderEngine> makeCompositingRenderEngine(int workers) {
    return std::make_shared<CompositingRenderEngine>(workers);
}

QImage PreviewImagePool::take(std::int32_t width, std::int32_t height) {
    // Freed, like a new picture made, after the lock is let go.
    std::vector<Kept> idle;
    {
        const std::lock_guard guard(lock_);
        const auto now = std::chrono::steady_clock::now();
        const auto fresh = std::find_if(images_.begin(), images_.end(),
                                        [&](const Kept& kept) { return now - kept.given < idleRelease_; });
        idle.assign(std::make_move_iterator(images_.begin()), std::make_move_iterator(fresh));
        images_.erase(images_.begin(), fresh);
        // Only the pool holds it: no view paints it and no queue carries it.
        const auto free = std::find_if(images_.rbegin(), images_.rend(), [&](const Kept& kept) {
            return kept.image.isDetached() && kept.image.width() == width && kept.image.height() == height;
        });
        if (free != images_.rend()) {
            QImage image = std::move(free->image);
            images_.erase(std::next(free).base());
            return image;
        }
    }
    return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
}

void PreviewImagePool::keep(const QImage& image) {
    // Freed after the lock is let go, as in take.
    QImage oldest;
    const std::lock_guard guard(lock_);
    if (images_.size() >= kept) {
        // The oldest goes; while something else still holds it, it lives on there.
        oldest = std::move(images_.front().image);
        images_.erase(images_.begin());
    }
    images_.push_back({image, std::chrono::steady_clock::now()});
}

QImage previewImage(const PixelBufferRef& buffer, std::optional<std::int32_t> maxWidthLimit, PreviewImagePool* pool) {
    if (!buffer) {
        return {};
    }
    const std::int32_t maxWidth = maxWidthLimit.value_or(buffer->width());
    if (buffer->format() == PixelFormat::yuv422p10) {
        // The ProRes frames: converted at their size, then scaled down when asked.
        QImage full(buffer->width(), buffer->height(), QImage::Format_ARGB32_Premultiplied);
        const auto& p0 = buffer->plane(0);
        const auto& p1 = buffer->plane(1);
        const auto& p2 = buffer->plane(2);
        auto words = [](const PixelBuffer::Plane& p) { return reinterpret_cast<const std::uint16_t*>(p.data); };
        auto wordStride = [](const PixelBuffer::Plane& p) { return static_cast<int>(p.stride / 2); };
        if (libyuv::I210ToARGBMatrix(words(p0), wordStride(p0), words(p1), wordStride(p1), words(p2), wordStride(p2),
                                     full.bits(), static_cast<int>(full.bytesPerLine()), &libyuv::kYuvH709Constants,
                                     buffer->width(), buffer->height()) != 0) {
            return {};
        }
        if (full.width() <= maxWidth) return full;
        // Scaled by libyuv on this thread: Qt's smooth scaling hands large images to its own pool.
        const std::int32_t width = std::max<std::int32_t>(maxWidth, 2);
        const auto height = std::max<std::int32_t>(
            2, static_cast<std::int32_t>(static_cast<std::int64_t>(full.height()) * width / full.width()));
        QImage small(width, height, QImage::Format_ARGB32_Premultiplied);
        if (libyuv::ARGBScale(full.constBits(), static_cast<int>(full.bytesPerLine()), full.width(), full.height(),
                              small.bits(), static_cast<int>(small.bytesPerLine()), width, height,
                              libyuv::kFilterBilinear) != 0) {
            return {};
        }
        return small;
    }
    if (buffer->format() == PixelFormat::bgra) {
        // Shares the pixels; the image keeps the buffer out of the pool while it lives.
        auto* keep = new PixelBufferRef(buffer);
        const auto& plane = buffer->plane(0);
        return QImage(plane.data, buffer->width(), buffer->height(), static_cast<qsizetype>(plane.stride),
                      QImage::Format_ARGB32_Premultiplied, [](void* info) { delete static_cast<PixelBufferRef*>(info); },
                      keep);
    }
    const std::int32_t width = std::min(buffer->width(), std::max<std::int32_t>(maxWidth, 2)) / 2 * 2;
    const auto scaledHeight = static_cast<std::int64_t>(buffer->height()) * width / buffer->width();
    const std::int32_t height = std::max<std::int32_t>(2, static_cast<std::int32_t>(scaledHeight) / 2 * 2);
    auto s = [](const PixelBuffer::Plane& p) { return static_cast<int>(p.stride); };
    const auto& b0 = buffer->plane(0);
    const auto& b1 = buffer->plane(1);
    // Scaled in the frame's own layout, then turned into BGRA at the small
    // size: nothing of the full size is made or written. The small planes
    // are the thread's own, kept while the size and format stay: every
    // preview would otherwise make and clear them anew.
    thread_local std::unique_ptr<PixelBuffer> scaled;
    if (!scaled || scaled->width() != width || scaled->height() != height || scaled->format() != buffer->format()) {
        scaled = PixelBuffer::make(width, height, buffer->format());
    }
    if (!scaled) {
        return {};
    }
    const auto& y = scaled->plane(0);
    const auto& u = scaled->plane(1);
    QImage image = pool ? pool->take(width, height) : QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    int result = -1;
    if (buffer->format() == PixelFormat::nv12 && buffer->width() == 4 * width && buffer->height() == 4 * height) {
        quarterNV12(*buffer, *scaled);
        result = libyuv::NV12ToARGBMatrix(y.data, s(y), u.data, s(u), image.bits(), static_cast<int>(image.bytesPerLine()),
                                          &libyuv::kYuvH709Constants, width, height);
    } else if (buffer->format() == PixelFormat::nv12) {
        result = libyuv::NV12Scale(b0.data, s(b0), b1.data, s(b1), buffer->width(), buffer->height(), y.data, s(y),
                                   u.data, s(u), width, height, libyuv::kFilterBilinear);
        if (result == 0) {
            result = libyuv::NV12ToARGBMatrix(y.data, s(y), u.data, s(u), image.bits(),
                                              static_cast<int>(image.bytesPerLine()), &libyuv::kYuvH709Constants, width,
                                              height);
        }
    } else if (buffer->format() == PixelFormat::i420) {
        const auto& b2 = buffer->plane(2);
        const auto& v = scaled->plane(2);
        result = libyuv::I420Scale(b0.data, s(b0), b1.data, s(b1), b2.data, s(b2), buffer->width(), buffer->height(),
                                   y.data, s(y), u.data, s(u), v.data, s(v), width, height, libyuv::kFilterBilinear);
        if (result == 0) {
            result = libyuv::I420ToARGBMatrix(y.data, s(y), u.data, s(u), v.data, s(v), image.bits(),
                                              static_cast<int>(image.bytesPerLine()), &libyuv::kYuvH709Constants, width,
                                              height);
        }
    }
    if (result != 0) {
        return {};
    }
    if (pool) pool->keep(image);
    return image;
}

PixelBufferPoolBackedImageRenderer::PixelBufferPoolBackedImageRenderer(Options options,
                                                                       std::shared_ptr<FrameRenderEngine> engine,
                                                                       const std::shared_ptr<SerialQueue>& host)
    : options_(options), engine_(std::move(engine)),
      renderQueue_(SerialQueue::make(QueueLabels::render, SerialQueue::Kind::ownThread)),
      hostedQueue_(host ? SerialQueue::sharingThreads(QueueLabels::render, *host) : nullptr),
      renderSemaphore_(std::make_shared<std::counting_semaphore<64>>(std::clamp(options.inFlightLimit, 1, 64))),
      waitingForSlot_(std::make_shared<std::atomic<int>>(0)), rendering_(std::make_shared<std::atomic<int>>(0)),
      renderTime_(std::make_shared<std::atomic<std::int64_t>>(0)) {}

PixelBufferPoolBackedImageRenderer::~PixelBufferPoolBackedImageRenderer() = default;

std::shared_ptr<PixelBufferPoolBackedImageRenderer>
PixelBufferPoolBackedImageRenderer::make(Options options, std::shared_ptr<FrameRenderEngine> engine,
                                         std::shared_ptr<SerialQueue> host) {
    return std::shared_ptr<PixelBufferPoolBackedImageRenderer>(
        new PixelBufferPoolBackedImageRenderer(options, std::move(engine), host));
}

std::shared_ptr<PixelBufferPool> PixelBufferPoolBackedImageRenderer::pixelBufferPool() const {
    const std::lock_guard guard(poolLock_);
    return pixelBufferPool_;
}

std::variant<std::shared_ptr<PixelBufferPool>, RenderError> PixelBufferPoolBackedImageRenderer::pool(std::int32_t width,
                                                                                                    std::int32_t height) {
    const std::lock_guard guard(poolLock_);
    if (pixelBufferPool_ && pixelBufferPool_->width() == width && pixelBufferPool_->height() == height) {
        return pixelBufferPool_;
    }
    auto made = PixelBufferPool::make(width, height, options_.format, minimumBufferCount);
    if (const auto* pool = std::get_if<std::shared_ptr<PixelBufferPool>>(&made)) {
        // Buffers of the old pool stay valid; they are freed when let go.
        pixelBufferPool_ = *pool;
        return *pool;
    }
    return RenderError::noPool;
}

void PixelBufferPoolBackedImageRenderer::render(CompositeFrame frame, std::shared_ptr<SerialQueue> completionQueue,
                                                Completion completion) {
    std::weak_ptr<PixelBufferPoolBackedImageRenderer> weak = weak_from_this();
    // Only a render that never blocks runs on the host's thread, and none
    // while an earlier one waits for a slot: a freed slot goes to the frame
    // that waited, so no frame is overtaken again and again.
    if (hostedQueue_) handOvers_.noteFrame(FramePace::Clock::now());
    const bool hosted = hostedQueue_ && waitingForSlot_->load() == 0 && renderSemaphore_->try_acquire();
    if (!hosted) waitingForSlot_->fetch_add(1);
    const auto& queue = hosted ? hostedQueue_ : renderQueue_;
    queue->async([weak, semaphore = renderSemaphore_, waiting = waitingForSlot_, hosted, frame = std::move(frame),
                  completionQueue = std::move(completionQueue), completion = std::move(completion)] {
        if (const auto self = weak.lock()) {
            self->renderNow(frame, completionQueue, completion, hosted);
        } else if (hosted) {
            semaphore->release();
        }
        if (!hosted) waiting->fetch_sub(1);
    });
}

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An eighth of each new value: one slow frame moves the estimate little.
void smooth(std::atomic<std::int64_t>& average, std::int64_t value) {
    const std::int64_t old = average.load(std::memory_order_relaxed);
    average.store(old == 0 ? value : old + (value - old) / 8, std::memory_order_relaxed);
}

} // namespace

bool PixelBufferPoolBackedImageRenderer::composeOnHost() const {
    // Only a render that leaves the host free again long before the next
    // frame: the host then never holds back a frame, and once renders
    // overlap they spread over the workers as before.
    const std::int64_t gap = std::chrono::nanoseconds(handOvers_.period()).count();
    const std::int64_t time = renderTime_->load(std::memory_order_relaxed);
    return rendering_->load() == 0 && gap > 0 && time > 0 && time * 2 < gap;
}

bool PixelBufferPoolBackedImageRenderer::drawsInPlace(const CompositeFrame& frame) const {
    // The last reference: no one else can take another (no weak references
    // are handed out), so nothing reads the picture while the layers are
    // blended into it, and it then goes on as the rendered buffer.
    return frame.frame->drawableWhenUnshared() && frame.frame.use_count() == 1 &&
           frame.orientation == ImageOrientation::up && frame.frame->format() == options_.format;
}

std::optional<QImage> PixelBufferPoolBackedImageRenderer::previewImage(const PixelBufferRef& buffer) {
    {
        const std::lock_guard guard(previewLock_);
        const auto now = std::chrono::steady_clock::now();
        if (lastPreview_ != std::chrono::steady_clock::time_point{} && now - lastPreview_ < options_.previewInterval) {
            return std::nullopt;
        }
        lastPreview_ = now;
    }
    return kestrin::previewImage(buffer, options_.previewMaxWidth, &previewImages_);
}

void PixelBufferPoolBackedImageRenderer::renderNow(const CompositeFrame& frame,
                                                   const std::shared_ptr<SerialQueue>& completionQueue,
                                                   const Completion& completion, bool slotTaken) {
    auto fail = [&](RenderError error) {
        if (slotTaken) renderSemaphore_->release();
        completionQueue->async([completion, error] { completion(error); });
    };
    if (!frame.frame) {
        fail(RenderError::renderRefused);
        return;
    }
    PixelBufferRef buffer;
    if (drawsInPlace(frame)) {
        buffer = frame.frame;
    } else {
        const auto [width, height] = orientedSize(frame.frame->width(), frame.frame->height(), frame.orientation);
        auto pooled = pool(width, height);
        if (const auto* error = std::get_if<RenderError>(&pooled)) {
            fail(*error);
            return;
        }
        auto made = std::get<std::shared_ptr<PixelBufferPool>>(pooled)->makeBuffer(allocationThreshold);
        if (!std::holds_alternative<PixelBufferRef>(made)) {
            // Refused: a slot taken for it goes back.
            fail(RenderError::poolExhausted);
            return;
        }
        buffer = std::get<PixelBufferRef>(std::move(made));
    }
    const bool here = slotTaken && composeOnHost();
    if (!slotTaken) renderSemaphore_->acquire();
    slotTaken = false; // from here on the engine's completion gives the slot back
    const auto semaphore = renderSemaphore_;
    const auto rendering = rendering_;
    const auto renderTime = renderTime_;
    rendering->fetch_add(1);
    const std::int64_t started = steadyNanoseconds();
    std::weak_ptr<PixelBufferPoolBackedImageRenderer> weak = weak_from_this();
    auto done = [semaphore, rendering, renderTime, started, weak, buffer, completionQueue,
                 completion](std::optional<RenderError> error) {
        semaphore->release();
        std::optional<QImage> image;
        if (const auto self = weak.lock(); self && !error) {
            image = self->previewImage(buffer);
        }
        // The preview picture counts: on the host's thread it is made there as well.
        smooth(*renderTime, steadyNanoseconds() - started);
        rendering->fetch_sub(1);
        if (error) {
            completionQueue->async([completion, e = *error] { completion(e); });
            return;
        }
        completionQueue->async([completion, output = Output{buffer, std::move(image)}] { completion(output); });
    };
    const auto refused =
        here ? engine_->startHere(frame, buffer, std::move(done)) : engine_->start(frame, buffer, std::move(done));
    if (refused) {
        // The task never runs: its slot and its buffer come back now.
        rendering->fetch_sub(1);
        semaphore->release();
        buffer.reset();
        fail(*refused);
    }
}

} // namespace kestrin
