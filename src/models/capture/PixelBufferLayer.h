#pragma once

#include "models/capture/PixelBuffer.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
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
    // The same for an image that changed only inside these rectangles.
    static std::shared_ptr<const PixelBufferLayer> remake(const PixelBufferLayer& previous, const std::uint8_t* bgra,
                                                          std::int64_t stride, std::int32_t width,
                                                          std::int32_t height, std::int32_t x, std::int32_t y,
                                                          PixelFormat format, std::span<const Changed> changed);

    // Layers remade through spares come back to them once nothing holds
    // them any longer (on whichever thread lets go last). A later remake
    // takes back the layer its previous one was remade from and brings it up
    // to date where the two changed since, rather than allocating and
    // copying a whole layer while the compositor may still read the previous
    // one. Thread-safe.
    class Spares {
    public:
        Spares() = default;
        Spares(const Spares&) = delete;
        Spares& operator=(const Spares&) = delete;
        // Lets go of every spare but those of the given serials.
        void keepOnly(std::span<const std::uint64_t> serials);

    private:
        friend class PixelBufferLayer;
        std::unique_ptr<PixelBufferLayer> take(std::uint64_t serial);
        void giveBack(std::unique_ptr<PixelBufferLayer> layer);
        std::mutex mutex_;
        std::vector<std::unique_ptr<PixelBufferLayer>> layers_;
    };
    // The same as remake above; the layer made goes back to the spares once
    // let go of, and previous's own spare is reused when it is back.
    static std::shared_ptr<const PixelBufferLayer> remake(const PixelBufferLayer& previous, const std::uint8_t* bgra,
                                                          std::int64_t stride, std::int32_t width,
                                                          std::int32_t height, std::int32_t x, std::int32_t y,
                                                          PixelFormat format, std::span<const Changed> changed,
                                                          const std::shared_ptr<Spares>& spares);
    // The serial of the layer a layer was remade from through spares (each
    // such layer has one of its own), 0 otherwise.
    std::uint64_t remadeFrom() const { return remadeFrom_; }

    PixelFormat format() const { return format_; }
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Blends over the part of the frame the layer covers; a frame of another
    // format is left alone (false).
    bool blend(PixelBuffer& frame) const;
    // Blends the layers over the frame lowest first, the same bytes as one
    // blend after another, but row by row: each frame row is read and
    // written once for all the layers over it. Layers of another format and
    // empty entries are left out.
    static void blendAll(std::span<const std::shared_ptr<const PixelBufferLayer>> layers, PixelBuffer& frame);

    // The converted planes in the frame's plane order: premultiplied values
    // and, for YUV, the alpha of each value (I420's two chroma planes share
    // theirs).
    struct PlaneView {
        const std::uint8_t* values;
        const std::uint8_t* alpha;
        std::int64_t rowBytes;
        std::int64_t rows;
    };
    int planeCount() const { return static_cast<int>(planes_.size()); }
    PlaneView plane(int index) const;

    // Blends from now on with vector loops no wider than bits (512, 256, or
    // 0 for plain loops), as far as the processor has them; returns the
    // width chosen. For tests, which check each set of loops.
    static int limitVectorBits(int bits);

private:
    // A stretch of one plane row that changes the frame: covered (every alpha
    // 255, the values copied), even (one alpha throughout, so only the values
    // are read), solid (one alpha and the same four bytes over and over: one
    // BGRA pixel, one or two YUV values, so the layer is not read) or
    // translucent (blended byte by byte). Fully transparent stretches have
    // none and are never read. Offsets in plane bytes.
    enum class SpanKind : std::uint8_t { translucent, covered, even, solid };
    struct Span {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        SpanKind kind = SpanKind::translucent;
        std::uint8_t alpha = 0; // of an even or solid span
        std::uint32_t alphaAt = 0; // of a translucent span's first byte in Plane::spanRest
        // Of a solid span, its first four bytes as in memory, and those of
        // I420's V plane.
        std::uint32_t repeat = 0;
        std::uint32_t partnerRepeat = 0;
    };
    // One plane of premultiplied values with the alpha that goes with each byte.
    struct Plane {
        std::vector<std::uint8_t> values;
        // Empty for BGRA, whose alpha is the fourth byte, and for I420's V
        // plane, which is blended with the U plane under its alpha and spans.
        std::vector<std::uint8_t> alpha;
        std::int64_t rowBytes = 0;
        std::int64_t rows = 0;
        int bytesPerPixel = 1; // how many frame bytes one layer column covers
        std::vector<std::uint16_t> wide; // the values of 10-bit planes, instead of values
        // The spans of row r are spans[rowSpans[r]] up to spans[rowSpans[r + 1]].
        std::vector<Span> spans;
        std::vector<std::uint32_t> rowSpans;
        // 255 minus the alpha of the translucent spans, one after another: a
        // blend reads it in one stream rather than a few bytes of every alpha
        // row, and multiplies by it as it is.
        std::vector<std::uint8_t> spanRest;
    };
    // Plane bytes from..to - 1 of rows firstRow ... endRow - 1.
    struct ByteBox {
        std::int64_t firstRow = 0, endRow = 0, from = 0, to = 0;
    };
    // Finds the spans of the rows the boxes touch again, reading only the
    // bytes around the boxes (all of a plane without boxes or without any
    // spans yet); with a partner, stretches where either plane changes the
    // frame.
    static void findSpans(Plane& plane, const Plane* partner, std::span<const ByteBox> changed);
    class SpanFinder;
    // Columns and rows of 2 x 2 blocks, end exclusive.
    struct BlockBox {
        std::int64_t firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
    };
    // Finds the spans of every plane again where those blocks lie, or everywhere without any.
    void findAllSpans(std::span<const BlockBox> blocks);
    // Where a plane of the layer lands in a frame: the layer rows and row
    // bytes shown, and the frame bytes under them.
    struct Placement {
        std::int64_t layerRow = 0;
        std::int64_t frameRow = 0;
        std::int64_t rows = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::int64_t shift = 0; // frame row byte under layer row byte 0
    };
    Placement placement(const PixelBuffer& frame, int index) const;
    // Blends the 8-bit layers (all of the frame's format) row by row over
    // the frame with one set of vector loops.
    class RowBlender;
    static void blendRows(std::span<const PixelBufferLayer* const> layers, PixelBuffer& frame);
    // The premultiplied BGRA image's pixels into the 2 x 2 blocks of those
    // block columns and rows of the 8-bit YUV planes.
    void convertYuv(const std::uint8_t* bgra, std::int64_t stride, std::int32_t width, std::int32_t height,
                    std::int32_t x, std::int32_t y, std::int64_t firstBlockColumn, std::int64_t endBlockColumn,
                    std::int64_t firstBlockRow, std::int64_t endBlockRow);
    // Converts the blocks the boxes touch and finds their spans again.
    void convertChanged(const std::uint8_t* bgra, std::int64_t stride, std::int32_t width, std::int32_t height,
                        std::int32_t x, std::int32_t y, std::span<const Changed> changed);
    std::uint64_t serial_ = 0;
    std::uint64_t remadeFrom_ = 0;
    // What changed since the layer remadeFrom_ names, in image coordinates.
    std::vector<Changed> changedSince_;
    PixelFormat format_ = PixelFormat::bgra;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Plane> planes_;
};

} // namespace kestrin
