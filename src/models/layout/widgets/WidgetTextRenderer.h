#pragma once

#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/WidgetTextAttributes.h"

#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kestrin {

// Where a drawing put its glyphs, line by line: a next text whose lines,
// fonts and glyph places are the same can be drawn over the old picture by
// its changed glyphs alone.
struct WidgetTextGlyphPlaces {
    struct Line {
        QPointF position;
        QRectF naturalRect;
        QList<QGlyphRun> runs;
    };
    std::vector<Line> lines;
    double height = 0;
};

// Draws the text of a widget whose wrapping is truncate or wrap into one
// bitmap of the widget's box, made once per box size and reused for every
// draw. Owned by one handler; touched only on the widget handler queue.
class WidgetTextRenderer {
public:
    WidgetTextRenderer(WidgetTextAttributes attributes, QSizeF size);

    const WidgetTextAttributes& attributes() const noexcept { return attributes_; }
    QSizeF size() const noexcept { return size_; }
    // The drawing surface; none for a box under one pixel or one refused as too large.
    const std::optional<QImage>& bitmap() const noexcept { return bitmap_; }

    // Premultiplied RGBA at 72 dots per inch, each side truncated toward zero;
    // none when a side is not finite, below one pixel or above the largest
    // bitmap a widget may have.
    static std::optional<QImage> makeContext(double width, double height);

    // Replaces the attributes; a new bitmap only when the size differs.
    void update(WidgetTextAttributes attributes, double width, double height);

    // The band at the top of the box that holds the text, as wide as the box
    // and as high as the text (at most the box); none without a bitmap. Where
    // only glyphs changed since the last draw, only their cells are drawn
    // again: the picture is the same as a whole drawing.
    std::optional<QImage> draw(const QString& text);
    // Whether the last draw redrew the changed glyphs alone.
    bool lastDrawWasPartial() const noexcept { return partial_; }
    // Where the last band differs from the one drawn before it; none after
    // a whole drawing.
    const std::optional<CompositionLayer::Damage>& lastDamage() const noexcept { return damage_; }

private:
    WidgetTextAttributes attributes_;
    QSizeF size_;
    std::optional<QImage> bitmap_;
    // What the bitmap holds; none when it holds no drawing of these attributes.
    std::optional<WidgetTextGlyphPlaces> places_;
    bool partial_ = false;
    std::optional<CompositionLayer::Damage> damage_;
    // The last band handed out, which a next band's damage names.
    qint64 bandKey_ = 0;
    QSize bandSize_;
};

// WidgetTextImage::generate for a text that changes a few glyphs at a time
// (a clock): keeps its last picture and, while the lines, fonts and glyph
// places stay, draws only the changed glyphs' cells over a copy of it. The
// picture is the same as generate's. Owned by one handler, one thread.
class WidgetTextRedrawing {
public:
    std::optional<QImage> generate(const QString& text, const WidgetTextAttributes& attributes, QSizeF maxSize);
    // Whether the last picture was made from the one before.
    bool lastDrawWasPartial() const noexcept { return partial_; }
    // Whether the last picture's text was laid out anew, not placed as the
    // one before with other digits in the same places.
    bool lastDrawWasLaidOut() const noexcept { return laidOut_; }
    // Where the last picture differs from the one before it; none after a
    // whole drawing.
    const std::optional<CompositionLayer::Damage>& lastDamage() const noexcept { return damage_; }
    void forget();
    // After a flood: the kept pictures and the spare let go of (the last
    // picture stays, as its layer shows it).
    void letGoOfKept();

private:
    std::optional<WidgetTextAttributes> attributes_;
    QSizeF maxSize_;
    QImage image_;
    // A picture handed out before the last one and not kept, drawn into
    // again once it is free.
    QImage spare_;
    // The picture becomes the last one.
    void handOut(const QImage& image);
    WidgetTextGlyphPlaces places_;
    bool partial_ = false;
    std::optional<CompositionLayer::Damage> damage_;
    // The font at the measuring resolution, for as long as the font stays:
    // one made anew for each layout would look its engines up again.
    std::optional<QFont> deviceFontOf_;
    QFont deviceFont_;
    // The text of the last picture and its width as laid out.
    QString text_;
    double naturalWidth_ = 0;
    bool laidOut_ = false;

    // A text that differs from the last one only in digits whose glyphs
    // take the same room next to the same neighbours (a clock, a position)
    // has the last one's glyph places with the new digits' glyphs in them:
    // laying it out again would find the same. None where that is not
    // known for sure.
    std::optional<WidgetTextGlyphPlaces> withOtherDigits(const QString& text, const WidgetTextAttributes& atDevice);
    // Two characters laid out on their own: their glyphs and where the
    // second one starts from the first. With no second: how wide the text
    // of the first alone is, and where its glyph starts.
    struct PairPlaces {
        quint32 first = 0;
        quint32 second = 0;
        QPointF offset;
        QPointF start;
    };
    const std::optional<PairPlaces>& pairPlaces(char16_t first, char16_t second, const WidgetTextAttributes& atDevice);
    // Laid out so far, and where each pair's is (-1: not yet).
    std::deque<std::optional<PairPlaces>> pairs_;
    std::vector<std::int16_t> pairIndex_;

    // Pictures of texts that come back (a level going up and down), drawn
    // once and shared after. A picture is kept from its text's second
    // showing on, so texts that never come back (a clock) keep none; none
    // is kept while all widgets' kept pictures fill what they may hold
    // together.
    struct KeptPicture {
        QString text;
        std::size_t hash = 0;
        QImage image;
        WidgetTextGlyphPlaces places;
        double naturalWidth = 0;
        std::uint64_t shown = 0;
    };
    const KeptPicture* keptPicture(const QString& text);
    void keep(const QString& text, const QImage& image, const WidgetTextGlyphPlaces& places, double naturalWidth);
    void forgetKept();
    std::vector<KeptPicture> kept_;
    // The bytes of the kept pictures, counted too in what every widget's
    // keep together: a copy counts its own, a moved-from one none.
    class KeptBytes {
    public:
        KeptBytes() = default;
        KeptBytes(const KeptBytes& other);
        KeptBytes(KeptBytes&& other) noexcept;
        KeptBytes& operator=(const KeptBytes& other);
        KeptBytes& operator=(KeptBytes&& other) noexcept;
        ~KeptBytes();
        std::int64_t value() const noexcept { return bytes_; }
        void add(std::int64_t bytes) noexcept;
        // Every widget's together.
        static std::int64_t ofAll() noexcept;

    private:
        std::int64_t bytes_ = 0;
    };
    // Counts the showings, so that the least recently shown goes first, once
    // it has not come back for as long as the seen texts are remembered.
    std::uint64_t showings_ = 0;
    KeptBytes keptBytes_;
    // The hashes of texts shown lately, a ring.
    std::array<std::size_t, 128> seen_{};
    std::size_t seenNext_ = 0;
};

namespace WidgetTextImage {
// The largest side of any widget text image: twice the largest output.
constexpr int maximumSide = 2 * 16384;

// The image of a text that may overflow its box: as large as the laid-out
// text, cut to maxSize (twice the output frame) so that no text can make an
// image of unbounded size. None for an empty layout.
std::optional<QImage> generate(const QString& text, const WidgetTextAttributes& attributes, QSizeF maxSize);

// A QImage in the format and resolution of widget text images.
QImage makeImage(int width, int height);

// What the calling thread keeps for drawing glows (sized for the largest
// text it drew) let go of.
void letGoOfScratch();
} // namespace WidgetTextImage

} // namespace kestrin
