#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrin {

namespace {

// 72 dots per inch, so that a point is a pixel.
constexpr int dotsPerMeter = 2835;
// No widget bitmap beyond this many bytes (the largest output, twice).
constexpr std::int64_t maximumBytes = std::int64_t(2) * 16384 * 16384 * 4;

const QImage& measuringDevice() {
    thread_local const QImage device = WidgetTextImage::makeImage(1, 1);
    return device;
}

// floor(sum / window) for every sum a window of bytes reaches: a 16-bit
// multiply-high where that is exact for all of them (the usual small
// windows), else a table.
class BoxMean {
public:
    void setWindow(int window) {
        if (window == window_) return;
        window_ = window;
        const std::uint32_t largest = 255u * std::uint32_t(window);
        factor_ = 0;
        if (largest <= 0xffff) {
            const std::uint32_t factor = (0x10000u + std::uint32_t(window) - 1) / std::uint32_t(window);
            bool exact = factor <= 0xffff;
            for (std::uint32_t sum = 0; exact && sum <= largest; ++sum)
                exact = ((sum * factor) >> 16) == sum / std::uint32_t(window);
            if (exact) factor_ = std::uint16_t(factor);
        }
        table_.clear();
        if (!factor_) {
            table_.resize(largest + 1);
            for (std::uint32_t sum = 0; sum <= largest; ++sum) table_[sum] = std::uint8_t(sum / std::uint32_t(window));
        }
    }
    std::uint16_t factor() const noexcept { return factor_; }
    std::uint8_t operator()(std::uint32_t sum) const noexcept {
        return factor_ ? std::uint8_t((sum * factor_) >> 16) : table_[sum];
    }

private:
    int window_ = 0;
    std::uint16_t factor_ = 0;
    std::vector<std::uint8_t> table_;
};

// What a glow needs beside the picture, kept from one drawing to the next on
// the drawing thread: the ink picture (its paint engine with it), the mask
// and the blur's rows.
struct GlowScratch {
    QImage ink;
    // Kept active on the ink picture: beginning a painter for every drawing
    // costs as much as the glyphs it draws. Declared after the picture, so
    // that it ends first.
    std::unique_ptr<QPainter> inkPainter;
    std::vector<std::uint8_t> mask;
    BoxMean mean;
    std::vector<std::uint16_t> prefix;
    std::vector<std::uint16_t> sums;
    std::vector<std::uint8_t> source;
};

GlowScratch& glowScratch() {
    thread_local GlowScratch scratch;
    return scratch;
}

// An ink picture kept between drawings is at most this many bytes; a larger
// one is made for its drawing alone.
constexpr std::int64_t keptInkBytes = std::int64_t(16) << 20;

// How far a glyph's pixels may reach past its outline's box: the
// anti-aliasing fringe and the hinting's shift.
constexpr int inkRoom = 3;

// Rows of bytes, stride bytes apart.
struct Plane {
    std::uint8_t* data;
    int stride;
    int height;
    std::uint8_t* row(int y) const noexcept { return data + std::size_t(y) * std::size_t(stride); }
};

// The means of sums given as the difference of two 16-bit running totals
// (exact modulo 2^16, as every window sum fits 16 bits), 8 at a time.
inline void meansOfDifferences(std::uint8_t* out, const std::uint16_t* high, const std::uint16_t* low, int count,
                               const BoxMean& mean) {
    int x = 0;
#if defined(__SSE2__)
    if (mean.factor()) {
        const __m128i factor = _mm_set1_epi16(static_cast<short>(mean.factor()));
        for (; x + 16 <= count; x += 16) {
            const __m128i a = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high + x)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + x)));
            const __m128i b = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high + x + 8)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + x + 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_packus_epi16(_mm_mulhi_epu16(a, factor), _mm_mulhi_epu16(b, factor)));
        }
    }
#endif
    for (; x < count; ++x) out[x] = mean(std::uint16_t(high[x] - low[x]));
}

// The half width of the glow's box passes.
int glowHalfOf(const WidgetTextAttributes& attributes) noexcept {
    const double sigma = attributes.glowRadius / 2;
    // At most 128: a window's sum stays within 16 bits (the largest output
    // needs 68).
    return std::clamp(int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)), 1, 128);
}

// How far the glow spreads a pixel of ink; 0 without a glow.
int glowReachOf(const WidgetTextAttributes& attributes) noexcept {
    if (!attributes.glowColor || attributes.glowRadius <= 0) return 0;
    return 3 * glowHalfOf(attributes);
}

struct LaidOutLine {
    QTextLine line;
    std::size_t layout;
};

// The text laid out into lines of at most width (unbounded when width is
// not positive), one QTextLayout per paragraph.
class Layout {
public:
    Layout(const QString& text, const WidgetTextAttributes& attributes, double width, const QPaintDevice* device)
        : attributes_(attributes) {
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        layouts_.reserve(paragraphs.size());
        QTextOption option;
        option.setAlignment(attributes.horizontalAlignment.value_or(Qt::AlignLeft));
        const bool bounded = width > 0;
        const bool truncating = attributes.lineBreak == WidgetLineBreak::truncateTail ||
                                attributes.lineBreak == WidgetLineBreak::truncateMiddle ||
                                attributes.lineBreak == WidgetLineBreak::truncateHead;
        if (!bounded || truncating) {
            option.setWrapMode(QTextOption::NoWrap);
        } else if (attributes.lineBreak == WidgetLineBreak::characterWrap) {
            option.setWrapMode(QTextOption::WrapAnywhere);
        } else {
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
        const QFontMetricsF metrics(attributes.font, const_cast<QPaintDevice*>(device));
        const Qt::TextElideMode elide = attributes.lineBreak == WidgetLineBreak::truncateTail     ? Qt::ElideRight
                                        : attributes.lineBreak == WidgetLineBreak::truncateMiddle ? Qt::ElideMiddle
                                                                                                  : Qt::ElideLeft;
        QStringList shown;
        shown.reserve(paragraphs.size());
        for (const QString& paragraph : paragraphs) {
            shown.push_back(bounded && truncating ? metrics.elidedText(paragraph, elide, width) : paragraph);
        }
        double lineWidth = width;
        if (!bounded && shown.size() == 1) {
            // One paragraph: measured and laid out in one layout, shaped once.
            auto& layout = layouts_.emplace_back(
                std::make_unique<QTextLayout>(shown.front(), attributes.font, const_cast<QPaintDevice*>(device)));
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            double y = 0;
            // Every line as wide as the first one's natural width, which the
            // first is laid out again to.
            double oneWidth = 1.0;
            for (bool first = true;; first = false) {
                QTextLine line = layout->createLine();
                if (!line.isValid()) break;
                if (first) {
                    line.setLineWidth(1e7);
                    oneWidth = std::max(line.naturalTextWidth(), 1.0);
                }
                line.setLineWidth(oneWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
                lines_.push_back({line, 0});
            }
            layout->endLayout();
            height_ = y;
            return;
        }
        if (!bounded) {
            // Unbounded text: every line as wide as the widest, so that the
            // alignment places shorter lines within the text's own extent.
            lineWidth = 0;
            for (const QString& paragraph : shown) {
                QTextLayout measure(paragraph, attributes.font, const_cast<QPaintDevice*>(device));
                measure.setTextOption(option);
                measure.beginLayout();
                QTextLine line = measure.createLine();
                if (line.isValid()) {
                    line.setLineWidth(1e7);
                    lineWidth = std::max(lineWidth, line.naturalTextWidth());
                }
                measure.endLayout();
            }
            lineWidth = std::max(lineWidth, 1.0);
        }
        double y = 0;
        for (const QString& paragraph : shown) {
            auto& layout = layouts_.emplace_back(
                std::make_unique<QTextLayout>(paragraph, attributes.font, const_cast<QPaintDevice*>(device)));
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            while (true) {
                QTextLine line = layout->createLine();
                if (!line.isValid()) break;
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
                lines_.push_back({line, layouts_.size() - 1});
            }
            layout->endLayout();
        }
        height_ = y;
    }

    // A text whose glyph places are known already (the same glyphs' places
    // with others in them): drawn from those places alone, with no line of
    // its own, so never in a decorated font.
    Layout(const WidgetTextAttributes& attributes, WidgetTextGlyphPlaces places, double naturalWidth)
        : attributes_(attributes), height_(places.height), naturalWidth_(naturalWidth), kept_(std::move(places)),
          placesOnly_(true) {}

    double height() const noexcept { return height_; }
    double naturalWidth() const noexcept { return naturalWidth_; }

    // The lines that fit the height (all with a non-positive limit).
    std::vector<const LaidOutLine*> shownLines(double heightLimit) const {
        std::vector<const LaidOutLine*> shown;
        for (const auto& l : lines_) {
            if (heightLimit > 0 && l.line.y() + l.line.height() > heightLimit + 0.01) break;
            shown.push_back(&l);
        }
        return shown;
    }

    // Where the shown lines put their glyphs, at the origin (0, 0). Kept:
    // the drawing draws these runs.
    const WidgetTextGlyphPlaces& places(double heightLimit) const {
        if (kept_ && (keptLimit_ == heightLimit || placesOnly_)) return *kept_;
        kept_.emplace();
        keptLimit_ = heightLimit;
        inks_.clear();
        kept_->height = height_;
        for (const auto* l : shownLines(heightLimit)) {
            kept_->lines.push_back({l->line.position(), l->line.naturalTextRect(), l->line.glyphRuns()});
        }
        return *kept_;
    }

    int glowReach() const noexcept { return glowReachOf(attributes_); }

    // Draws the lines that fit the height (all with a non-positive limit),
    // offset by origin, with their fill and glow; with areas, only the pixels
    // inside them are touched, and they come out as in a whole drawing. Each
    // area is drawn on its own: the glyphs and the glow between them are
    // left alone.
    void draw(QImage& image, QPointF origin, double heightLimit, const std::vector<QRect>* areas = nullptr) const {
        const std::vector<const LaidOutLine*> shown = shownLines(heightLimit);
        const std::size_t count = areas ? areas->size() : 1;
        const auto clipOf = [&](std::size_t i) { return areas ? &(*areas)[i] : nullptr; };
        if (attributes_.fillColor) {
            QPainter painter(&image);
            for (std::size_t i = 0; i < count; ++i) {
                if (areas) painter.setClipRect((*areas)[i]);
                for (const auto& line : places(heightLimit).lines)
                    painter.fillRect(line.naturalRect.translated(origin), *attributes_.fillColor);
            }
        }
        if (attributes_.glowColor && attributes_.glowRadius > 0) {
            for (std::size_t i = 0; i < count; ++i) drawGlow(image, origin, heightLimit, shown, clipOf(i));
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(attributes_.foreground);
        for (std::size_t i = 0; i < count; ++i) {
            if (areas) painter.setClipRect((*areas)[i]);
            drawGlyphs(painter, origin, heightLimit, shown, clipOf(i));
        }
    }

private:
    // Draws the shown lines' glyphs from the kept runs; within a rectangle,
    // only the glyphs whose ink may reach it (the others touch none of its
    // pixels). A decorated font is drawn by its lines, which draw the
    // underline and strike-out as a whole drawing does.
    void drawGlyphs(QPainter& painter, QPointF origin, double heightLimit, const std::vector<const LaidOutLine*>& shown,
                    const QRect* within) const {
        const QFont& font = attributes_.font;
        if (font.underline() || font.overline() || font.strikeOut()) {
            for (const auto* l : shown) l->line.draw(&painter, origin);
            return;
        }
        const WidgetTextGlyphPlaces& kept = places(heightLimit);
        const QRectF area = within ? QRectF(*within).translated(-origin) : QRectF();
        std::size_t n = 0;
        for (const auto& line : kept.lines) {
            for (const QGlyphRun& run : line.runs) {
                const std::size_t at = n++;
                if (!within) {
                    painter.drawGlyphRun(origin, run);
                    continue;
                }
                const std::vector<QRectF>& ink = inkOf(at, run);
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                QList<quint32> someIndexes;
                QList<QPointF> somePositions;
                for (qsizetype g = 0; g < indexes.size() && g < qsizetype(ink.size()); ++g) {
                    if (!ink[std::size_t(g)].intersects(area)) continue;
                    someIndexes.push_back(indexes[g]);
                    somePositions.push_back(positions[g]);
                }
                if (someIndexes.size() == indexes.size()) {
                    painter.drawGlyphRun(origin, run);
                } else if (!someIndexes.isEmpty()) {
                    QGlyphRun some;
                    some.setRawFont(run.rawFont());
                    some.setFlags(run.flags());
                    some.setGlyphIndexes(someIndexes);
                    some.setPositions(somePositions);
                    painter.drawGlyphRun(origin, some);
                }
            }
        }
    }

    // Where each glyph of the n-th kept run may put ink, with room for the
    // anti-aliasing fringe and the hinting's shift.
    const std::vector<QRectF>& inkOf(std::size_t n, const QGlyphRun& run) const {
        if (inks_.size() <= n) inks_.resize(n + 1);
        auto& ink = inks_[n];
        if (ink) return *ink;
        ink.emplace();
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        ink->reserve(std::size_t(indexes.size()));
        for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g) {
            const QRectF box = font.boundingRect(indexes[g]).translated(positions[g]);
            ink->push_back(box.isEmpty() ? QRectF() : box.adjusted(-inkRoom, -inkRoom, inkRoom, inkRoom));
        }
        return *ink;
    }

    int glowHalf() const noexcept { return glowHalfOf(attributes_); }

    void drawGlow(QImage& image, QPointF origin, double heightLimit, const std::vector<const LaidOutLine*>& shown,
                  const QRect* clip) const {
        const int half = glowHalf();
        // Only the rows the text reaches, and the glow below it, are blurred.
        const int rows = std::min(image.height(), int(std::ceil(height_)) + 3 * half + 1);
        // The ink is drawn in black into a premultiplied ARGB picture, whose
        // alpha is the same as an alpha-only picture's and drawn twice as
        // fast, and its alpha copied into the mask. The ink picture of the
        // last drawing is drawn over when it is large enough: only its
        // top-left image width x rows is read.
        GlowScratch& scratch = glowScratch();
        QImage own;
        QImage* ink = &scratch.ink;
        if (ink->width() < image.width() || ink->height() < rows) {
            const QSize size(std::max(ink->width(), image.width()), std::max(ink->height(), rows));
            if (std::int64_t(size.width()) * size.height() * 4 <= keptInkBytes) {
                scratch.inkPainter.reset();
                *ink = QImage(size, QImage::Format_ARGB32_Premultiplied);
            } else {
                own = QImage(image.width(), rows, QImage::Format_ARGB32_Premultiplied);
                ink = &own;
            }
            ink->setDotsPerMeterX(dotsPerMeter);
            ink->setDotsPerMeterY(dotsPerMeter);
        }
        const QRect used(0, 0, image.width(), rows);
        // With a clip, only the ink the blur and the tint below read: the
        // clip and the blur's reach around it; the rest is never looked at.
        const int reach = 3 * half;
        const QRect inked = clip ? clip->adjusted(-reach, -reach, reach, reach) & used : used;
        if (inked.isEmpty()) return;
        for (int y = inked.top(); y <= inked.bottom(); ++y)
            std::memset(ink->scanLine(y) + 4 * std::size_t(inked.left()), 0, 4 * std::size_t(inked.width()));
        {
            std::optional<QPainter> ownPainter;
            if (ink == &own) {
                ownPainter.emplace(ink);
            } else if (!scratch.inkPainter) {
                scratch.inkPainter = std::make_unique<QPainter>(ink);
            }
            QPainter& painter = ownPainter ? *ownPainter : *scratch.inkPainter;
            painter.setClipRect(inked);
            painter.setPen(Qt::black);
            drawGlyphs(painter, origin, heightLimit, shown, clip ? &inked : nullptr);
        }
        scratch.mask.resize(std::size_t(image.width()) * std::size_t(rows));
        const Plane mask{scratch.mask.data(), image.width(), rows};
        for (int y = inked.top(); y <= inked.bottom(); ++y)
            alphas(mask.row(y) + inked.left(),
                   reinterpret_cast<const std::uint32_t*>(ink->constScanLine(y)) + inked.left(), inked.width());
        // Three passes spread the text's ink by at most 3 x half on each side:
        // the columns beyond stay 0, so only the text's extent and that
        // margin are blurred.
        int from = image.width();
        int to = 0;
        for (const auto& line : places(heightLimit).lines) {
            const QRectF ink = line.naturalRect.translated(origin);
            from = std::min(from, int(std::floor(ink.left())) - 2);
            to = std::max(to, int(std::ceil(ink.right())) + 2);
        }
        // Glyphs may reach beyond their advance: a font-size's worth of room.
        const int room = int(std::ceil(attributes_.font.pixelSize() > 0 ? attributes_.font.pixelSize()
                                                                            : attributes_.font.pointSizeF())) +
                         3 * half + 1;
        from = std::max(0, from - room);
        to = std::min(image.width(), to + room);
        if (from >= to) {
            from = 0;
            to = image.width();
        }
        int top = 0;
        int bottom = rows;
        if (clip) {
            // Each of the three passes reaches half further: blurred over the
            // clip and that reach, the pixels inside the clip come out exact.
            top = std::clamp(clip->top() - reach, 0, rows);
            bottom = std::clamp(clip->bottom() + 1 + reach, top, rows);
            const int left = std::clamp(clip->left() - reach, from, to);
            to = std::clamp(clip->right() + 1 + reach, left, to);
            from = left;
        }
        bottom = std::min(bottom, rows);
        if (from < to && top < bottom) {
            scratch.mean.setWindow(2 * half + 1);
            blur(scratch, mask, half, top, bottom, from, to);
            blur(scratch, mask, half, top, bottom, from, to);
            blur(scratch, mask, half, top, bottom, from, to);
        }
        // Tinted and laid over the picture only where it is drawn.
        const QRect area = clip ? *clip & used : used;
        if (area.isEmpty()) return;
        tint(image, mask, area, glowPixel(*attributes_.glowColor));
    }

    // The colour as a pixel of the picture's format, rounded as a fill rounds it.
    static std::uint32_t glowPixel(const QColor& color) {
        thread_local std::optional<std::pair<QColor, std::uint32_t>> last;
        if (last && last->first == color) return last->second;
        QImage one(1, 1, QImage::Format_RGBA8888_Premultiplied);
        one.fill(color);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, one.constScanLine(0), sizeof pixel);
        last.emplace(color, pixel);
        return pixel;
    }

    // x * a / 255 on each byte of a pixel, rounded as the raster engine rounds it.
    static std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) noexcept {
        std::uint32_t t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    }

    // The alpha of each premultiplied ARGB pixel.
    static void alphas(std::uint8_t* out, const std::uint32_t* in, int count) {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= count; x += 16) {
            const auto* v = reinterpret_cast<const __m128i*>(in + x);
            const __m128i a = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(v), 24), _mm_srli_epi32(_mm_loadu_si128(v + 1), 24));
            const __m128i b =
                _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(v + 2), 24), _mm_srli_epi32(_mm_loadu_si128(v + 3), 24));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
        }
#endif
        for (; x < count; ++x) out[x] = std::uint8_t(in[x] >> 24);
    }

    // The glow colour kept by the mask and laid over the picture in the area:
    // the colour in the mask's alpha, then over the picture, with the
    // raster engine's rounding of both steps (x * a / 255 on each byte,
    // rounded as byteMul rounds it).
    static void tint(QImage& image, const Plane& mask, const QRect& area, std::uint32_t glow) {
        // The glow at each coverage: RGBA in memory, its alpha the fourth byte.
        std::uint32_t kept[256];
        for (std::uint32_t m = 0; m < 256; ++m) kept[m] = byteMul(glow, m);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const std::uint8_t* m = mask.row(y) + area.left();
            auto* d = reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + area.left();
            int x = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i ones = _mm_set1_epi32(-1);
            const __m128i round = _mm_set1_epi16(0x80);
            for (; x + 4 <= area.width(); x += 4) {
                const __m128i s = _mm_setr_epi32(int(kept[m[x]]), int(kept[m[x + 1]]), int(kept[m[x + 2]]),
                                                 int(kept[m[x + 3]]));
                // 255 - alpha in both 16-bit halves of each pixel's word.
                __m128i rest = _mm_srli_epi32(_mm_xor_si128(s, ones), 24);
                rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
                auto* at = reinterpret_cast<__m128i*>(d + x);
                const __m128i dv = _mm_loadu_si128(at);
                __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(rest, rest));
                __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(rest, rest));
                low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), round), 8);
                high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), round), 8);
                _mm_storeu_si128(at, _mm_add_epi8(s, _mm_packus_epi16(low, high)));
            }
#endif
            for (; x < area.width(); ++x) {
                const std::uint32_t s = kept[m[x]];
                d[x] = s + byteMul(d[x], 255 - reinterpret_cast<const std::uint8_t*>(&s)[3]);
            }
        }
    }

    // One horizontal and one vertical box pass of the given half width over
    // the rows top ... bottom - 1 of the mask, columns from ... to - 1 (those
    // beyond read as 0 and are left as they are), each mean rounded down.
    // Horizontally a window's sum is the difference of two running totals;
    // vertically the column sums run down the rows; both in 16 bits, which
    // every sum of a window of at most 257 bytes fits.
    static void blur(GlowScratch& scratch, const Plane& mask, int half, int top, int bottom, int from, int to) {
        const int w = to - from;
        const int h = std::min(bottom, mask.height) - top;
        if (w <= 0 || h <= 0) return;
        const BoxMean& mean = scratch.mean;
        // Running totals with half zeros before the row and half + 1 after it:
        // the sum around x is prefix[x + 2 half + 1] - prefix[x].
        auto& prefix = scratch.prefix;
        prefix.assign(std::size_t(w) + 2 * std::size_t(half) + 1, 0);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = mask.row(top + y) + from;
            std::uint16_t* p = prefix.data() + half + 1;
            const std::uint16_t total = runningTotals(p, row, w);
            std::fill(p + w, prefix.data() + prefix.size(), total);
            meansOfDifferences(row, prefix.data() + 2 * half + 1, prefix.data(), w, mean);
        }
        // Vertical: running column sums, row by row, from a copy of the input rows.
        auto& source = scratch.source;
        source.resize(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&source[std::size_t(y) * w], mask.row(top + y) + from, std::size_t(w));
        auto& sums = scratch.sums;
        sums.assign(std::size_t(w), 0);
        for (int y = 0; y <= std::min(half, h - 1); ++y) addRow(sums.data(), &source[std::size_t(y) * w], w, 1);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = mask.row(top + y) + from;
            means(row, sums.data(), w, mean);
            const int out = y - half;
            const int in = y + half + 1;
            if (out >= 0) addRow(sums.data(), &source[std::size_t(out) * w], w, -1);
            if (in < h) addRow(sums.data(), &source[std::size_t(in) * w], w, 1);
        }
    }

    // p[x] = row[0] + ... + row[x] modulo 2^16; returns the last.
    static std::uint16_t runningTotals(std::uint16_t* p, const std::uint8_t* row, int w) {
        int x = 0;
        std::uint16_t total = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i carry = zero;
        for (; x + 8 <= w; x += 8) {
            __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
            v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi16(v, carry);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), v);
            carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(v, 0xff), 0xff);
        }
        if (x) total = p[x - 1];
#endif
        for (; x < w; ++x) p[x] = total = std::uint16_t(total + row[x]);
        return total;
    }

    // sums += sign x row, 16 at a time.
    static void addRow(std::uint16_t* sums, const std::uint8_t* row, int w, int sign) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; x + 16 <= w; x += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i* s = reinterpret_cast<__m128i*>(sums + x);
            const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
            const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
            const __m128i a = _mm_loadu_si128(s);
            const __m128i b = _mm_loadu_si128(s + 1);
            _mm_storeu_si128(s, sign > 0 ? _mm_add_epi16(a, lo) : _mm_sub_epi16(a, lo));
            _mm_storeu_si128(s + 1, sign > 0 ? _mm_add_epi16(b, hi) : _mm_sub_epi16(b, hi));
        }
#endif
        for (; x < w; ++x) sums[x] = std::uint16_t(sign > 0 ? sums[x] + row[x] : sums[x] - row[x]);
    }

    static void means(std::uint8_t* out, const std::uint16_t* sums, int w, const BoxMean& mean) {
        int x = 0;
#if defined(__SSE2__)
        if (mean.factor()) {
            const __m128i factor = _mm_set1_epi16(static_cast<short>(mean.factor()));
            for (; x + 16 <= w; x += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x + 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                                 _mm_packus_epi16(_mm_mulhi_epu16(a, factor), _mm_mulhi_epu16(b, factor)));
            }
        }
#endif
        for (; x < w; ++x) out[x] = mean(sums[x]);
    }

    const WidgetTextAttributes& attributes_;
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<LaidOutLine> lines_;
    double height_ = 0;
    double naturalWidth_ = 0;
    mutable std::optional<WidgetTextGlyphPlaces> kept_;
    mutable double keptLimit_ = 0;
    const bool placesOnly_ = false;
    mutable std::vector<std::optional<std::vector<QRectF>>> inks_;
};

bool sameAttributes(const WidgetTextAttributes& a, const WidgetTextAttributes& b) {
    return a.font == b.font && a.foreground == b.foreground && a.glowColor == b.glowColor &&
           a.glowRadius == b.glowRadius && a.fillColor == b.fillColor && a.horizontalAlignment == b.horizontalAlignment &&
           a.lineBreak == b.lineBreak;
}

// The pixels that differ between two drawings of the same attributes and
// size, from their glyph places: the ink of each glyph that changed, old
// and new, with room for anti-aliasing and hinting, and the glow's reach,
// one rectangle per group of overlapping ones. None when more than glyphs
// changed (lines, places, fonts): then only a whole drawing will do. No
// rectangles when nothing changed.
std::optional<std::vector<QRect>> changedArea(const WidgetTextGlyphPlaces& from, const WidgetTextGlyphPlaces& to,
                                              int reach) {
    if (from.lines.size() != to.lines.size() || from.height != to.height) return std::nullopt;
    const int room = inkRoom + reach;
    std::vector<QRect> area;
    for (std::size_t i = 0; i < from.lines.size(); ++i) {
        const auto& a = from.lines[i];
        const auto& b = to.lines[i];
        if (a.position != b.position || a.naturalRect != b.naturalRect || a.runs.size() != b.runs.size())
            return std::nullopt;
        for (qsizetype r = 0; r < a.runs.size(); ++r) {
            const QGlyphRun& ra = a.runs[r];
            const QGlyphRun& rb = b.runs[r];
            if (ra.rawFont() != rb.rawFont() || ra.flags() != rb.flags() || ra.positions() != rb.positions())
                return std::nullopt;
            const QList<quint32> ia = ra.glyphIndexes();
            const QList<quint32> ib = rb.glyphIndexes();
            const QList<QPointF> positions = ra.positions();
            if (ia.size() != ib.size() || ia.size() != positions.size()) return std::nullopt;
            const QRawFont font = ra.rawFont();
            for (qsizetype g = 0; g < ia.size(); ++g) {
                if (ia[g] == ib[g]) continue;
                const QRectF ink =
                    font.boundingRect(ia[g]).translated(positions[g]) | font.boundingRect(ib[g]).translated(positions[g]);
                if (ink.isEmpty()) continue;
                QRect r = ink.toAlignedRect().adjusted(-room, -room, room, room);
                // Merged with every rectangle it meets, until it meets none.
                for (bool merged = true; merged;) {
                    merged = false;
                    for (auto it = area.begin(); it != area.end(); ++it) {
                        if (!it->intersects(r)) continue;
                        r |= *it;
                        area.erase(it);
                        merged = true;
                        break;
                    }
                }
                area.push_back(r);
            }
        }
    }
    return area;
}

// Clears the areas to transparent, as the whole drawing starts.
void clear(QImage& image, const std::vector<QRect>& areas) {
    if (areas.empty()) return;
    // Detached once, not at every row.
    std::uint8_t* bits = image.bits();
    const auto stride = std::size_t(image.bytesPerLine());
    for (const QRect& area : areas) {
        const QRect r = area & image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride) + r.left(), r.width(), 0u);
    }
}

// The areas of one picture copied into another of the same size and format.
void copyAreas(QImage& to, const QImage& from, const std::vector<QRect>& areas) {
    if (areas.empty()) return;
    std::uint8_t* bits = to.bits();
    const std::uint8_t* source = from.constBits();
    const auto stride = std::size_t(to.bytesPerLine());
    for (const QRect& area : areas) {
        const QRect r = area & to.rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::size_t at = std::size_t(y) * stride + 4 * std::size_t(r.left());
            std::memcpy(bits + at, source + at, 4 * std::size_t(r.width()));
        }
    }
}

// The size of generate's picture of a layout; empty when there is none.
QSize generatedSize(const Layout& layout, QSizeF maxSize) {
    const double limitW =
        std::min<double>(std::isfinite(maxSize.width()) ? maxSize.width() : 0, WidgetTextImage::maximumSide);
    const double limitH =
        std::min<double>(std::isfinite(maxSize.height()) ? maxSize.height() : 0, WidgetTextImage::maximumSide);
    const int w = int(std::min(std::ceil(layout.naturalWidth()), limitW));
    const int h = int(std::min(std::ceil(layout.height()), limitH));
    if (w < 1 || h < 1) return {};
    return QSize(w, h);
}

} // namespace

QImage WidgetTextImage::makeImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

void WidgetTextImage::letGoOfScratch() {
    GlowScratch& scratch = glowScratch();
    // The painter ends before its picture goes.
    scratch.inkPainter.reset();
    scratch = GlowScratch{};
}

std::optional<QImage> WidgetTextImage::generate(const QString& text, const WidgetTextAttributes& attributes,
                                                QSizeF maxSize) {
    const Layout layout(text, attributes, 0, &measuringDevice());
    const QSize size = generatedSize(layout, maxSize);
    if (size.isEmpty()) return std::nullopt;
    QImage image = makeImage(size.width(), size.height());
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    layout.draw(image, QPointF(0, 0), 0);
    return image;
}

WidgetTextRenderer::WidgetTextRenderer(WidgetTextAttributes attributes, QSizeF size)
    : attributes_(std::move(attributes)), size_(size), bitmap_(makeContext(size.width(), size.height())) {}

std::optional<QImage> WidgetTextRenderer::makeContext(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    const double w = std::trunc(width);
    const double h = std::trunc(height);
    if (w < 1 || h < 1 || w > WidgetTextImage::maximumSide || h > WidgetTextImage::maximumSide) return std::nullopt;
    if (std::int64_t(w) * std::int64_t(h) * 4 > maximumBytes) return std::nullopt;
    QImage image = WidgetTextImage::makeImage(int(w), int(h));
    if (image.isNull()) return std::nullopt;
    return image;
}

void WidgetTextRenderer::update(WidgetTextAttributes attributes, double width, double height) {
    if (!sameAttributes(attributes, attributes_)) places_.reset();
    attributes_ = std::move(attributes);
    // A NaN never compares equal, so it always asks for a new (absent) bitmap.
    if (width == size_.width() && height == size_.height()) return;
    size_ = QSizeF(width, height);
    places_.reset();
    bitmap_.reset();
    bitmap_ = makeContext(width, height);
}

std::optional<QImage> WidgetTextRenderer::draw(const QString& text) {
    if (!bitmap_) return std::nullopt;
    QImage& bitmap = *bitmap_;
    const Layout layout(text, attributes_, size_.width(), &bitmap);
    const WidgetTextGlyphPlaces& places = layout.places(size_.height());
    const auto area = places_ ? changedArea(*places_, places, layout.glowReach()) : std::nullopt;
    partial_ = area.has_value();
    if (area) {
        clear(bitmap, *area);
        if (!area->empty()) layout.draw(bitmap, QPointF(0, 0), size_.height(), &*area);
    } else {
        bitmap.fill(Qt::transparent);
        layout.draw(bitmap, QPointF(0, 0), size_.height());
    }
    places_ = places;
    const int band = std::clamp(int(std::ceil(layout.height())), 1, bitmap.height());
    QImage image = bitmap.copy(0, 0, bitmap.width(), band);
    damage_.reset();
    if (area && bandKey_ && bandSize_ == image.size()) damage_ = CompositionLayer::Damage{bandKey_, *area};
    bandKey_ = image.cacheKey();
    bandSize_ = image.size();
    return image;
}

namespace {
// What the kept pictures of one widget may hold, and the largest one kept.
constexpr std::int64_t keptPicturesBytes = std::int64_t(1) << 20;
constexpr std::int64_t keptPictureBytes = std::int64_t(128) << 10;
// What those of every widget may hold together: a show of many text widgets
// fed texts that come back (a flood of them) would otherwise keep a
// megabyte for each, long after.
constexpr std::int64_t allKeptPicturesBytes = std::int64_t(4) << 20;
std::atomic<std::int64_t> allKeptBytes{0};
} // namespace

WidgetTextRedrawing::KeptBytes::KeptBytes(const KeptBytes& other) : bytes_(other.bytes_) { allKeptBytes += bytes_; }
WidgetTextRedrawing::KeptBytes::KeptBytes(KeptBytes&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}
WidgetTextRedrawing::KeptBytes& WidgetTextRedrawing::KeptBytes::operator=(const KeptBytes& other) {
    add(other.bytes_ - bytes_);
    return *this;
}
WidgetTextRedrawing::KeptBytes& WidgetTextRedrawing::KeptBytes::operator=(KeptBytes&& other) noexcept {
    if (this == &other) return *this;
    allKeptBytes -= bytes_;
    bytes_ = std::exchange(other.bytes_, 0);
    return *this;
}
WidgetTextRedrawing::KeptBytes::~KeptBytes() { allKeptBytes -= bytes_; }
void WidgetTextRedrawing::KeptBytes::add(std::int64_t bytes) noexcept {
    bytes_ += bytes;
    allKeptBytes += bytes;
}
std::int64_t WidgetTextRedrawing::KeptBytes::ofAll() noexcept { return allKeptBytes.load(); }

const WidgetTextRedrawing::KeptPicture* WidgetTextRedrawing::keptPicture(const QString& text) {
    const std::size_t hash = qHash(text);
    const auto it = std::find_if(kept_.begin(), kept_.end(),
                                 [&](const KeptPicture& k) { return k.hash == hash && k.text == text; });
    if (it == kept_.end()) return nullptr;
    it->shown = showings_;
    return &*it;
}

void WidgetTextRedrawing::keep(const QString& text, const QImage& image, const WidgetTextGlyphPlaces& places,
                               double naturalWidth) {
    const std::size_t hash = qHash(text);
    // Never 0, which marks a free place.
    const std::size_t mark = hash | 1;
    const bool seen = std::find(seen_.begin(), seen_.end(), mark) != seen_.end();
    if (!seen) {
        seen_[seenNext_] = mark;
        seenNext_ = (seenNext_ + 1) % seen_.size();
        return;
    }
    const std::int64_t bytes = image.sizeInBytes();
    if (bytes > keptPictureBytes) return;
    while (!kept_.empty() && keptBytes_.value() + bytes > keptPicturesBytes) {
        const auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                             [](const KeptPicture& a, const KeptPicture& b) { return a.shown < b.shown; });
        // Texts that come back in turn, more than fit (a fade): the ones kept
        // stay while they come back, rather than each going just before its
        // next showing.
        if (showings_ - oldest->shown < seen_.size()) return;
        keptBytes_.add(-oldest->image.sizeInBytes());
        *oldest = std::move(kept_.back());
        kept_.pop_back();
    }
    if (KeptBytes::ofAll() + bytes > allKeptPicturesBytes) return;
    kept_.push_back({text, hash, image, places, naturalWidth, showings_});
    keptBytes_.add(bytes);
}

void WidgetTextRedrawing::handOut(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey()) return;
    QImage last = std::exchange(image_, image);
    // A kept picture is never free again: the spare before it stays.
    const bool kept = std::any_of(kept_.begin(), kept_.end(),
                                  [&](const KeptPicture& k) { return k.image.cacheKey() == last.cacheKey(); });
    if (!kept) spare_ = std::move(last);
}

void WidgetTextRedrawing::forgetKept() {
    pairs_.clear();
    pairIndex_.clear();
    kept_.clear();
    keptBytes_.add(-keptBytes_.value());
    seen_.fill(0);
    seenNext_ = 0;
}

void WidgetTextRedrawing::letGoOfKept() {
    forgetKept();
    spare_ = QImage();
}

void WidgetTextRedrawing::forget() {
    forgetKept();
    attributes_.reset();
    image_ = QImage();
    spare_ = QImage();
    places_ = {};
    text_.clear();
    naturalWidth_ = 0;
    partial_ = false;
    laidOut_ = false;
    damage_.reset();
}

const std::optional<WidgetTextRedrawing::PairPlaces>&
WidgetTextRedrawing::pairPlaces(char16_t first, char16_t second, const WidgetTextAttributes& atDevice) {
    // Printable ASCII each, the second one or none: at most 95 x 96.
    const std::size_t key = std::size_t(first - 0x20) * 96 + (second ? std::size_t(second - 0x20) + 1 : 0);
    if (pairIndex_.empty()) pairIndex_.assign(95 * 96, -1);
    if (pairIndex_[key] >= 0) return pairs_[std::size_t(pairIndex_[key])];
    pairIndex_[key] = std::int16_t(pairs_.size());
    auto& placed = pairs_.emplace_back();
    QString text = QChar(first);
    if (second) text += QChar(second);
    const Layout layout(text, atDevice, 0, &measuringDevice());
    const auto& lines = layout.places(0).lines;
    if (lines.size() != 1 || lines[0].runs.size() != 1) return placed;
    const QList<quint32> glyphs = lines[0].runs[0].glyphIndexes();
    const QList<QPointF> positions = lines[0].runs[0].positions();
    if (glyphs.size() != text.size() || positions.size() != text.size()) return placed;
    if (second) {
        placed = PairPlaces{glyphs[0], glyphs[1], positions[1] - positions[0], {}};
    } else {
        // A last glyph's overhang widens the text, and with it moves an
        // aligned text's glyphs.
        placed = PairPlaces{glyphs[0], 0, QPointF(layout.naturalWidth(), 0), positions[0]};
    }
    return placed;
}

std::optional<WidgetTextGlyphPlaces> WidgetTextRedrawing::withOtherDigits(const QString& text,
                                                                          const WidgetTextAttributes& atDevice) {
    const QFont& font = atDevice.font;
    if (font.underline() || font.overline() || font.strikeOut()) return std::nullopt;
    if (text.size() != text_.size() || places_.lines.size() != 1 || places_.lines[0].runs.size() != 1)
        return std::nullopt;
    const QGlyphRun& run = places_.lines[0].runs[0];
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.size() != text.size() || run.positions().size() != text.size()) return std::nullopt;
    // Printable ASCII only, one glyph a character, left to right; only digits change.
    const auto plain = [](char16_t c) { return c >= 0x20 && c <= 0x7e; };
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = text.size();
    bool changed = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = text_[i].unicode();
        const char16_t b = text[i].unicode();
        if (!plain(a) || !plain(b)) return std::nullopt;
        if (a == b) continue;
        if (!digit(a) || !digit(b)) return std::nullopt;
        changed = true;
    }
    if (!changed) return places_;
    // Each pair with a changed character must have the same glyphs as laid
    // out in the last text, and its second glyph start where it started:
    // then every glyph stands where it stood.
    QList<quint32> next = glyphs;
    std::vector<bool> set(std::size_t(n), false);
    const auto place = [&](qsizetype i, quint32 glyph) {
        if (set[std::size_t(i)] && next[i] != glyph) return false;
        set[std::size_t(i)] = true;
        next[i] = glyph;
        return true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (text_[i] == text[i] && (last || text_[i + 1] == text[i + 1])) continue;
        const char16_t secondBefore = last ? 0 : text_[i + 1].unicode();
        const char16_t secondNow = last ? 0 : text[i + 1].unicode();
        const auto before = pairPlaces(text_[i].unicode(), secondBefore, atDevice);
        const auto now = pairPlaces(text[i].unicode(), secondNow, atDevice);
        if (!before || !now || before->offset != now->offset || before->start != now->start ||
            before->first != glyphs[i])
            return std::nullopt;
        if (!last && before->second != glyphs[i + 1]) return std::nullopt;
        if (!place(i, now->first) || (!last && !place(i + 1, now->second))) return std::nullopt;
    }
    WidgetTextGlyphPlaces places = places_;
    places.lines[0].runs[0].setGlyphIndexes(next);
    return places;
}

std::optional<QImage> WidgetTextRedrawing::generate(const QString& text, const WidgetTextAttributes& attributes,
                                                    QSizeF maxSize) {
    partial_ = false;
    ++showings_;
    // What the last picture changed against the one before it.
    const std::optional<CompositionLayer::Damage> lastDamage = std::exchange(damage_, std::nullopt);
    const bool sameSetup = attributes_ && sameAttributes(*attributes_, attributes) && maxSize == maxSize_;
    if (!sameSetup) {
        forgetKept();
    } else if (const KeptPicture* kept = keptPicture(text)) {
        QImage image = kept->image;
        if (image_.size() == image.size()) {
            if (const auto area = changedArea(places_, kept->places, glowReachOf(attributes)))
                damage_ = CompositionLayer::Damage{image_.cacheKey(), *area};
        }
        places_ = kept->places;
        text_ = text;
        naturalWidth_ = kept->naturalWidth;
        laidOut_ = false;
        handOut(image);
        return image;
    }
    if (!deviceFontOf_ || *deviceFontOf_ != attributes.font) {
        deviceFontOf_ = attributes.font;
        deviceFont_ = QFont(attributes.font, &measuringDevice());
    }
    WidgetTextAttributes atDevice = attributes;
    atDevice.font = deviceFont_;
    std::optional<Layout> laid;
    if (sameSetup) {
        if (auto placed = withOtherDigits(text, atDevice)) laid.emplace(atDevice, std::move(*placed), naturalWidth_);
    }
    laidOut_ = !laid;
    if (!laid) laid.emplace(text, atDevice, 0, &measuringDevice());
    const Layout& layout = *laid;
    const QSize size = generatedSize(layout, maxSize);
    if (size.isEmpty()) {
        forget();
        return std::nullopt;
    }
    const WidgetTextGlyphPlaces& places = layout.places(0);
    std::optional<std::vector<QRect>> area;
    if (sameSetup && image_.size() == size) area = changedArea(places_, places, layout.glowReach());
    QImage image;
    if (area) {
        partial_ = true;
        damage_ = CompositionLayer::Damage{image_.cacheKey(), *area};
        // The last picture is shared with the layer handed over: the new one
        // is drawn into the picture before it once nobody else holds that
        // one (its paint engine is kept with it), else into a copy.
        if (!area->empty() && spare_.size() == image_.size() && spare_.bytesPerLine() == image_.bytesPerLine() &&
            spare_.isDetached()) {
            image = std::exchange(spare_, QImage());
            // Untouched since it was the last picture, the spare takes only
            // what changed after it.
            if (lastDamage && lastDamage->since == image.cacheKey()) copyAreas(image, image_, lastDamage->rects);
            else std::memcpy(image.bits(), image_.constBits(), std::size_t(image_.sizeInBytes()));
        } else {
            image = image_;
        }
        if (!area->empty()) {
            clear(image, *area);
            layout.draw(image, QPointF(0, 0), 0, &*area);
        }
    } else {
        if (spare_.size() == size && spare_.isDetached()) image = std::exchange(spare_, QImage());
        else image = WidgetTextImage::makeImage(size.width(), size.height());
        if (image.isNull()) {
            forget();
            return std::nullopt;
        }
        image.fill(Qt::transparent);
        layout.draw(image, QPointF(0, 0), 0);
    }
    attributes_ = attributes;
    maxSize_ = maxSize;
    handOut(image);
    places_ = places;
    text_ = text;
    naturalWidth_ = layout.naturalWidth();
    keep(text, image, places, naturalWidth_);
    return image;
}

} // namespace kestrin
