#include "models/capture/PixelBufferLayer.h"

#include <libyuv/planar_functions.h>

#include <algorithm>

namespace kestrin {

namespace {

// BT.709 limited range of premultiplied values: each term carries the alpha,
// so blending the stored values is blending the colours.
inline std::uint8_t lumaOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((16 * 256 * a / 255 + 47 * r + 157 * g + 16 * b + 128) >> 8, 0, 255));
}
inline std::uint8_t blueDifferenceOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((128 * 256 * a / 255 - 26 * r - 87 * g + 112 * b + 128) >> 8, 0, 255));
}
inline std::uint8_t redDifferenceOf(int a, int r, int g, int b) {
    return static_cast<std::uint8_t>(std::clamp((128 * 256 * a / 255 + 112 * r - 102 * g - 10 * b + 128) >> 8, 0, 255));
}

// The luma and alpha of one row of premultiplied BGRA pixels; vectorized,
// with an AVX2 version where the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void lumaRow(const std::uint8_t* __restrict bgra, std::uint8_t* __restrict luma, std::uint8_t* __restrict alpha,
             std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const int b = bgra[4 * i], g = bgra[4 * i + 1], r = bgra[4 * i + 2], a = bgra[4 * i + 3];
        luma[i] = lumaOf(a, r, g, b);
        alpha[i] = static_cast<std::uint8_t>(a);
    }
}

// The chroma and alpha of 2 x 2 blocks whose rows start at top and bottom.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void chromaRow(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom, std::uint8_t* __restrict u,
               std::uint8_t* __restrict v, std::uint8_t* __restrict alpha, std::int64_t blocks) {
    for (std::int64_t i = 0; i < blocks; ++i) {
        const std::uint8_t* p = top + 8 * i;
        const std::uint8_t* q = bottom + 8 * i;
        const int b = (p[0] + p[4] + q[0] + q[4] + 2) / 4;
        const int g = (p[1] + p[5] + q[1] + q[5] + 2) / 4;
        const int r = (p[2] + p[6] + q[2] + q[6] + 2) / 4;
        const int a = (p[3] + p[7] + q[3] + q[7] + 2) / 4;
        u[i] = blueDifferenceOf(a, r, g, b);
        v[i] = redDifferenceOf(a, r, g, b);
        alpha[i] = static_cast<std::uint8_t>(a);
    }
}

// dst = value + dst * (255 - alpha) / 255 over one row, the division rounded
// exactly for 0 ... 255 * 255; vectorized, with an
// AVX2 version where the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void blendRow(std::uint8_t* __restrict dst, const std::uint8_t* __restrict value,
              const std::uint8_t* __restrict alpha, std::int64_t count) {
    // In 16 bits (255 * 255 + 128 + 254 still fits), so that a vector holds
    // twice the lanes it would in 32.
    for (std::int64_t i = 0; i < count; ++i) {
        const auto x = static_cast<std::uint16_t>(dst[i] * (255 - alpha[i]) + 128);
        dst[i] = static_cast<std::uint8_t>(value[i] + (static_cast<std::uint16_t>(x + (x >> 8)) >> 8));
    }
}

// Premultiplied BGRA through libyuv, measured about ten times faster than
// a plain loop here; the frame stays opaque.
void blendBgraRow(std::uint8_t* dst, const std::uint8_t* value, std::int64_t pixels) {
    libyuv::ARGBBlend(value, 0, dst, 0, dst, 0, static_cast<int>(pixels), 1);
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif
void blendWideRow(std::uint16_t* __restrict dst, const std::uint16_t* __restrict value,
                  const std::uint8_t* __restrict alpha, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t x = static_cast<std::uint32_t>(dst[i]) * (255u - alpha[i]);
        dst[i] = static_cast<std::uint16_t>(value[i] + (x + 127u) / 255u);
    }
}

// BT.709 limited range at 10 bits (offsets 64 and 512, luma span 876,
// chroma span 896), from 8-bit premultiplied terms in 1/256.
inline std::uint16_t wide(int offset, int a, int termSum) {
    return static_cast<std::uint16_t>(std::clamp((offset * 256 * a / 255 + termSum + 128) >> 8, 0, 1023));
}

} // namespace

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::make(const QImage& image, std::int32_t x, std::int32_t y,
                                                               PixelFormat format) {
    if (image.isNull()) {
        return nullptr;
    }
    const QImage premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied
                                     ? image
                                     : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return make(premultiplied.constBits(), premultiplied.bytesPerLine(), premultiplied.width(), premultiplied.height(), x,
                y, format);
}

std::shared_ptr<const PixelBufferLayer> PixelBufferLayer::make(const std::uint8_t* bgra, std::int64_t stride,
                                                               std::int32_t width, std::int32_t height, std::int32_t x,
                                                               std::int32_t y, PixelFormat format) {
    if (!bgra || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    auto layer = std::shared_ptr<PixelBufferLayer>(new PixelBufferLayer);
    layer->format_ = format;
    const auto pixel = [&](std::int64_t row, std::int64_t column) { return bgra + row * stride + column * 4; };
    if (format == PixelFormat::bgra) {
        layer->x_ = x;
        layer->y_ = y;
        layer->width_ = width;
        layer->height_ = height;
        Plane plane;
        plane.rowBytes = std::int64_t{width} * 4;
        plane.rows = height;
        plane.bytesPerPixel = 4;
        // Appended row by row: the plane is written once, never cleared first.
        plane.values.reserve(static_cast<std::size_t>(plane.rowBytes * height));
        for (std::int64_t row = 0; row < height; ++row) {
            plane.values.insert(plane.values.end(), pixel(row, 0), pixel(row, 0) + plane.rowBytes);
        }
        layer->planes_.push_back(std::move(plane));
        return layer;
    }
    if (format == PixelFormat::yuv422p10) {
        // Chroma covers pixel pairs of one row.
        layer->x_ = x - (((x % 2) + 2) % 2);
        layer->y_ = y;
        const std::int32_t shift = x - layer->x_;
        layer->width_ = (width + shift + 1) / 2 * 2;
        layer->height_ = height;
        const std::int64_t w = layer->width_;
        const std::int64_t h = height;
        auto argbAt = [&](std::int64_t row, std::int64_t column, int out[4]) {
            const std::int64_t c = column - shift;
            if (c < 0 || c >= width) {
                out[0] = out[1] = out[2] = out[3] = 0;
                return;
            }
            const auto* p = pixel(row, c);
            out[0] = p[3];
            out[1] = p[2];
            out[2] = p[1];
            out[3] = p[0];
        };
        Plane luma{{}, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h)), w, h, 2,
                   std::vector<std::uint16_t>(static_cast<std::size_t>(w * h))};
        Plane u{{}, std::vector<std::uint8_t>(static_cast<std::size_t>(w / 2 * h)), w / 2, h, 2,
                std::vector<std::uint16_t>(static_cast<std::size_t>(w / 2 * h))};
        Plane v = u;
        for (std::int64_t row = 0; row < h; ++row) {
            for (std::int64_t column = 0; column < w; column += 2) {
                int p0[4], p1[4];
                argbAt(row, column, p0);
                argbAt(row, column + 1, p1);
                for (const auto* p : {p0, p1}) {
                    const auto index = static_cast<std::size_t>(row * w + column + (p == p1 ? 1 : 0));
                    luma.wide[index] = wide(64, p[0], 187 * p[1] + 629 * p[2] + 63 * p[3]);
                    luma.alpha[index] = static_cast<std::uint8_t>(p[0]);
                }
                const int a = (p0[0] + p1[0] + 1) / 2;
                const int r = (p0[1] + p1[1] + 1) / 2;
                const int g = (p0[2] + p1[2] + 1) / 2;
                const int b = (p0[3] + p1[3] + 1) / 2;
                const auto index = static_cast<std::size_t>(row * (w / 2) + column / 2);
                u.wide[index] = wide(512, a, -103 * r - 347 * g + 450 * b);
                v.wide[index] = wide(512, a, 450 * r - 409 * g - 41 * b);
                u.alpha[index] = v.alpha[index] = static_cast<std::uint8_t>(a);
            }
        }
        layer->planes_.push_back(std::move(luma));
        layer->planes_.push_back(std::move(u));
        layer->planes_.push_back(std::move(v));
        return layer;
    }
    if (format != PixelFormat::nv12 && format != PixelFormat::i420) {
        return nullptr;
    }
    // Chroma covers 2 x 2 pixels: the layer starts on even coordinates and
    // spans whole pairs; a pixel beyond the image counts as transparent.
    layer->x_ = x - (((x % 2) + 2) % 2);
    layer->y_ = y - (((y % 2) + 2) % 2);
    const std::int32_t shiftX = x - layer->x_;
    const std::int32_t shiftY = y - layer->y_;
    layer->width_ = (width + shiftX + 1) / 2 * 2;
    layer->height_ = (height + shiftY + 1) / 2 * 2;
    const std::int64_t w = layer->width_;
    const std::int64_t h = layer->height_;
    auto sample = [&](std::int64_t row, std::int64_t column, int out[4]) {
        const std::int64_t r = row - shiftY;
        const std::int64_t c = column - shiftX;
        if (r < 0 || c < 0 || r >= height || c >= width) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        const auto* p = pixel(r, c);
        out[0] = p[3];
        out[1] = p[2];
        out[2] = p[1];
        out[3] = p[0];
    };
    Plane luma{std::vector<std::uint8_t>(static_cast<std::size_t>(w * h)), std::vector<std::uint8_t>(static_cast<std::size_t>(w * h)), w, h, 1, {}};
    const std::int64_t cw = w / 2;
    const std::int64_t ch = h / 2;
    std::vector<std::uint8_t> u(static_cast<std::size_t>(cw * ch)), v(u.size()), a(u.size());
    // Rows and blocks wholly inside the image go through the row kernels;
    // only the edge blocks of an odd place or size take the checked path.
    // Outside the image the planes keep their zeros (transparent black).
    for (std::int64_t row = 0; row < height; ++row) {
        const auto at = static_cast<std::size_t>((row + shiftY) * w + shiftX);
        lumaRow(pixel(row, 0), luma.values.data() + at, luma.alpha.data() + at, width);
    }
    // Blocks first to last - 1 lie inside the image's columns.
    const std::int64_t first = shiftX;
    const std::int64_t span = std::int64_t{width} - 2 + shiftX;
    const std::int64_t last = span < 0 ? first : std::max<std::int64_t>(first, span / 2 + 1);
    for (std::int64_t row = 0; row < ch; ++row) {
        const std::int64_t top = row * 2 - shiftY;
        const bool rowsInside = top >= 0 && top + 1 < height;
        const auto index = static_cast<std::size_t>(row * cw);
        if (rowsInside && last > first)
            chromaRow(pixel(top, first * 2 - shiftX), pixel(top + 1, first * 2 - shiftX), u.data() + index + first,
                      v.data() + index + first, a.data() + index + first, last - first);
        for (std::int64_t column = 0; column < cw; ++column) {
            if (rowsInside && column >= first && column < last) continue;
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    int argb[4];
                    sample(row * 2 + dy, column * 2 + dx, argb);
                    for (int k = 0; k < 4; ++k) sum[k] += argb[k];
                }
            }
            const int alpha = (sum[0] + 2) / 4;
            const int r = (sum[1] + 2) / 4;
            const int g = (sum[2] + 2) / 4;
            const int b = (sum[3] + 2) / 4;
            u[index + std::size_t(column)] = blueDifferenceOf(alpha, r, g, b);
            v[index + std::size_t(column)] = redDifferenceOf(alpha, r, g, b);
            a[index + std::size_t(column)] = static_cast<std::uint8_t>(alpha);
        }
    }
    layer->planes_.push_back(std::move(luma));
    if (format == PixelFormat::nv12) {
        // Interleaved pairs, each byte with its pair's alpha.
        Plane uv{std::vector<std::uint8_t>(static_cast<std::size_t>(w * ch)), std::vector<std::uint8_t>(static_cast<std::size_t>(w * ch)), w, ch, 1, {}};
        for (std::size_t i = 0; i < u.size(); ++i) {
            uv.values[2 * i] = u[i];
            uv.values[2 * i + 1] = v[i];
            uv.alpha[2 * i] = uv.alpha[2 * i + 1] = a[i];
        }
        layer->planes_.push_back(std::move(uv));
    } else {
        layer->planes_.push_back({std::move(u), a, cw, ch, 1, {}});
        layer->planes_.push_back({std::move(v), std::move(a), cw, ch, 1, {}});
    }
    return layer;
}

PixelBufferLayer::PlaneView PixelBufferLayer::plane(int index) const {
    const auto& p = planes_[static_cast<std::size_t>(index)];
    return {p.values.data(), p.alpha.empty() ? nullptr : p.alpha.data(), p.rowBytes, p.rows};
}

bool PixelBufferLayer::blend(PixelBuffer& frame) const {
    if (frame.format() != format_) {
        return false;
    }
    // Layer and frame rectangles in pixels; subsampled planes scale them.
    const std::int64_t left = std::max<std::int64_t>(x_, 0);
    const std::int64_t top = std::max<std::int64_t>(y_, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x_} + width_, frame.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y_} + height_, frame.height());
    if (left >= right || top >= bottom) {
        return true;
    }
    if (format_ == PixelFormat::yuv422p10) {
        for (int index = 0; index < 3; ++index) {
            const auto& plane = planes_[static_cast<std::size_t>(index)];
            const auto& target = frame.plane(index);
            const int sub = index > 0 ? 2 : 1;
            const std::int64_t firstColumn = (left - x_) / sub;
            const std::int64_t columns = (right - left) / sub;
            for (std::int64_t row = top; row < bottom; ++row) {
                auto* dst = reinterpret_cast<std::uint16_t*>(target.data + row * target.stride) + left / sub;
                const std::int64_t source = (row - y_) * plane.rowBytes + firstColumn;
                blendWideRow(dst, plane.wide.data() + source, plane.alpha.data() + source, columns);
            }
        }
        return true;
    }
    for (int index = 0; index < static_cast<int>(planes_.size()); ++index) {
        const auto& plane = planes_[static_cast<std::size_t>(index)];
        const auto& target = frame.plane(index);
        const bool chroma = index > 0;
        const int sub = chroma ? 2 : 1;
        // Bytes of the frame plane per layer pixel column.
        const std::int64_t perColumn = format_ == PixelFormat::bgra ? 4 : (format_ == PixelFormat::nv12 && chroma ? 2 : 1);
        const std::int64_t columnScale = format_ == PixelFormat::nv12 && chroma ? 2 : sub; // pixels per chroma column group
        const std::int64_t firstColumn = (left - x_) / columnScale;
        const std::int64_t columns = (right - left) / columnScale;
        const std::int64_t firstRow = (top - y_) / sub;
        const std::int64_t rows = (bottom - top) / sub;
        const std::int64_t byteOffset = format_ == PixelFormat::nv12 && chroma ? (left / 2) * 2 : (left / sub) * (perColumn == 4 ? 4 : 1);
        for (std::int64_t row = 0; row < rows; ++row) {
            std::uint8_t* dst = target.data + (top / sub + row) * target.stride + byteOffset;
            const std::int64_t source = (firstRow + row) * plane.rowBytes + firstColumn * perColumn;
            if (format_ == PixelFormat::bgra) {
                blendBgraRow(dst, plane.values.data() + source, columns);
            } else {
                blendRow(dst, plane.values.data() + source, plane.alpha.data() + source, columns * perColumn);
            }
        }
    }
    return true;
}

} // namespace kestrin
