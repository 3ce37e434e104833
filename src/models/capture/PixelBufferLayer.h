#pragma once

#include "models/capture/PixelBuffer.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

// A widget layer converted once, when its image changes, into a frame's pixel
// format with premultiplied alpha, so that every frame only blends its
// rectangle: out = layer + out * (255 - alpha) / 255.
class PixelBufferLayer {
public:
    // From a premultiplied ARGB32 image placed at (x, y) in frames of that
    // format; YUV layers use BT.709 limited range, their position rounded
    // down to even where chroma is subsampled. None for an empty image.
    static std::shared_ptr<const PixelBufferLayer> make(const QImage& image, std::int32_t x, std::int32_t y,
                                                        PixelFormat format);
    // The same from raw premultiplied BGRA rows.
    static std::shared_ptr<const PixelBufferLayer> make(const std::uint8_t* bgra, std::int64_t stride,
                                                        std::int32_t width, std::int32_t height, std::int32_t x,
                                                        std::int32_t y, PixelFormat format);

    // The pixels of an image that changed only inside this rectangle (image
    // coordinates, end exclusive) since the one `previous` was made from, at
    // the same place and size: only the 2 x 2 blocks it touches are
    // converted again. Anything else is made anew.
    struct Changed {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    static std::shared_ptr<const PixelBufferLayer> remake(const PixelBufferLayer& previous, const std::uint8_t* bgra,
                                                          std::int64_t stride, std::int32_t width,
                                                          std::int32_t height, std::int32_t x, std::int32_t y,
                                                          PixelFormat format, Changed changed);

    PixelFormat format() const { return format_; }
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Blends over the part of the frame the layer covers; a frame of another
    // format is left alone (false).
    bool blend(PixelBuffer& frame) const;

    // The converted planes in the frame's plane order: premultiplied values
    // and, for YUV, the alpha of each value.
    struct PlaneView {
        const std::uint8_t* values;
        const std::uint8_t* alpha;
        std::int64_t rowBytes;
        std::int64_t rows;
    };
    int planeCount() const { return static_cast<int>(planes_.size()); }
    PlaneView plane(int index) const;

private:
    // A stretch of one plane row that changes the frame: covered (every alpha
    // 255, the values copied) or translucent (blended). Fully transparent
    // stretches have none and are never read. Offsets in plane bytes.
    struct Span {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        bool covered = false;
    };
    // One plane of premultiplied values with the alpha that goes with each byte.
    struct Plane {
        std::vector<std::uint8_t> values;
        std::vector<std::uint8_t> alpha; // empty for BGRA, whose alpha is the fourth byte
        std::int64_t rowBytes = 0;
        std::int64_t rows = 0;
        int bytesPerPixel = 1; // how many frame bytes one layer column covers
        std::vector<std::uint16_t> wide; // the values of 10-bit planes, instead of values
        // The spans of row r are spans[rowSpans[r]] up to spans[rowSpans[r + 1]].
        std::vector<Span> spans;
        std::vector<std::uint32_t> rowSpans;
    };
    // Finds the spans of rows firstRow ... endRow - 1 again (all of a plane without any yet).
    static void findSpans(Plane& plane, std::int64_t firstRow, std::int64_t endRow);
    // The premultiplied BGRA image's pixels into the 2 x 2 blocks of those
    // block columns and rows of the 8-bit YUV planes.
    void convertYuv(const std::uint8_t* bgra, std::int64_t stride, std::int32_t width, std::int32_t height,
                    std::int32_t x, std::int32_t y, std::int64_t firstBlockColumn, std::int64_t endBlockColumn,
                    std::int64_t firstBlockRow, std::int64_t endBlockRow);
    PixelFormat format_ = PixelFormat::bgra;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Plane> planes_;
};

} // namespace kestrin
