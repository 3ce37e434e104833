#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "families/digico/widgets/DiGiCoWidgetParts.h"
#include "models/layout/composition/WidgetFont.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrin {

enum class DiGiCoStripOrientation : std::int64_t { horizontal = 1, vertical = 2 };

// One strip of a strip widget as its settings hold it: a channel of the
// widget's bus, or a blank spacer.
struct DiGiCoStripSlotChoice {
    bool isBlank = false;
    std::int64_t channelNumber = 1;
    friend bool operator==(const DiGiCoStripSlotChoice&, const DiGiCoStripSlotChoice&) = default;
};

// The strip widget's settings, as the layout reads them.
struct DiGiCoStripSettings {
    static constexpr double defaultChannelLabelTextSize = 14;
    static constexpr double defaultStatusDrawerTextSize = 16;

    QSizeF size;
    double fontSize = 27;
    WidgetFont font = WidgetFont::menlo;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    DiGiCoStripOrientation orientation = DiGiCoStripOrientation::horizontal;
    WidgetDiGiCoBusType busType = WidgetDiGiCoBusType::controlGroup;
    bool showChannelLabel = true;
    bool showFaderValue = true;
    bool showStatusDrawer = true;
    bool displayUnits = true;
    std::int64_t faderFractionDigits = 2;
    QColor slotTextColor = QColor::fromRgbF(1, 1, 1, 1);
    QColor slotBackgroundColor = QColor::fromRgbF(0, 0, 0, 0.7f);
    QColor blankSlotBackgroundColor = QColor::fromRgbF(0, 0, 0, 0.9f);
    QColor channelLabelTextColor = QColor::fromRgbF(0, 0, 0, 1);
    double channelLabelTextSize = defaultChannelLabelTextSize;
    QColor statusDrawerTextColor = QColor::fromRgbF(1, 1, 1, 1);
    double statusDrawerTextSize = defaultStatusDrawerTextSize;
    std::vector<DiGiCoStripSlotChoice> slots{DiGiCoStripSlotChoice{}};

    // The font of the widget's choice and traits at a point size.
    QFont stripFont(double size) const;
};

enum class DiGiCoStripAlignment : std::uint8_t { leading = 0, center = 1, trailing = 2 };

// Font, underline and colour of one kind of strip text.
struct DiGiCoStripTextAttributes {
    QFont font;
    bool underline = false;
    QColor color;
};

DiGiCoStripTextAttributes stripTextAttributes(QFont font, bool underline, const QColor& color);

struct DiGiCoStripTextMetrics {
    double line = 0;
    double ascender = 0;
    double width = 0;
};
// Measured at 72 dpi, so that a point is a pixel of the strip image.
DiGiCoStripTextMetrics stripTextMetrics(const QFont& font, const QString& text);
// A track that stands out from the slot behind it.
QColor stripTrackColor(const QColor& background);

// One slot of a laid-out strip, in pixels of the strip image (y down).
struct DiGiCoStripDataSlot {
    struct Tick {
        QRectF mark;
        QRectF label;
        QString text;
        bool isUnity = false;
    };

    // The sizes every slot of one strip shares.
    struct Metrics {
        double margin = 0, gap = 0, trackEnd = 0, tickGap = 0, track = 0, trackRadius = 0, tickLength = 0,
               tickThickness = 0;
        QSizeF tickLabel;
        double cornerRadius = 0, band = 0, drawer = 0;
        double valueLine = 0, valueAscender = 0, valueWidth = 0;
        double unitLine = 0, unitAscender = 0, unitWidth = 0;
    };

    std::optional<std::int64_t> channelNumber;
    QRectF rect;
    std::optional<QRectF> bandRect;
    QRectF plateRect;
    std::optional<QRectF> valueRect;
    std::optional<QRectF> unitRect;
    std::optional<QRectF> levelRect;
    DiGiCoStripAlignment valueAlignment = DiGiCoStripAlignment::leading;
    DiGiCoStripAlignment unitAlignment = DiGiCoStripAlignment::leading;
    DiGiCoStripAlignment tickAlignment = DiGiCoStripAlignment::leading;
    QRectF trackRect;
    std::vector<Tick> ticks;
    std::optional<QRectF> drawerRect;
    std::optional<QRectF> muteRect;
    std::optional<QRectF> soloRect;
    double stop = 0;
    double top = 0;
    bool isHorizontalFader = false;

    static DiGiCoStripDataSlot make(const DiGiCoStripSlotChoice& slot, const Metrics& metrics, bool isVertical,
                                    bool showChannelLabel, bool showFaderValue, bool showStatusDrawer, double offset,
                                    double width, double height, bool displayUnits);
    // The position of a level's fraction along the fader axis.
    double position(double fraction) const { return stop + (top - stop) * fraction; }
};

class DiGiCoStripTracks;

// A strip widget's settings laid out for drawing: image size, slot
// geometry, colours and prepared fonts. Rebuilt for every configuration;
// drawing only reads it.
struct DiGiCoStripData {
    // A level change repaints its value text and its track (level), or
    // only the one of them whose pixels change; a value whose unit shows as
    // before repaints the value alone (valueText) where its zone is apart
    // from the unit's on whole pixels, else the value and the unit.
    enum Zone : int { label = 1, level = 2, drawer = 4, levelValue = 8, levelFill = 16, valueText = 32 };
    using Zones = int;
    // Slot index to the zones a partial redraw repaints.
    using ZoneMap = std::map<std::size_t, Zones>;

    DiGiCoBusType busType = DiGiCoBusType::input;
    DiGiCoStateKeys stateKeys;
    int width = 0;
    int height = 0;
    QString unitText;
    int faderFractionDigits = 2;
    std::vector<DiGiCoStripDataSlot> slots;
    DiGiCoStripDataSlot::Metrics metrics;
    QColor bandColor, fillColor, slotBackgroundColor, slotBlankColor, trackColor;
    DiGiCoStripTextAttributes valueAttributes, unitAttributes, labelAttributes, unreportedLabelAttributes,
        drawerAttributes, tickAttributes, unityTickAttributes;

    static DiGiCoStripData make(const DiGiCoStripSettings& settings, double scale);

    // A transparent premultiplied image of the strip's size at 72 dpi; none
    // for an empty strip.
    std::optional<QImage> makeContext() const;
    // Every slot (no zones), or only the listed zones of the listed slots,
    // leaving every other pixel as it was. A shorter list of channels counts
    // the remaining slots as unreported. With the tracks made from this
    // layout, the tracks of a partial redraw they take are drawn by them; the
    // image is then the one drawn with them before, or a copy caught up
    // with it.
    void draw(const std::vector<std::optional<DiGiCoChannel>>& channels, const std::optional<ZoneMap>& zones,
              QImage& into, DiGiCoStripTracks* tracks = nullptr) const;
    // What a slot's value and unit show: equal values draw equal pixels.
    struct LevelText {
        std::optional<QString> value; // as drawn, cut to its room
        bool isCut = false;
        bool showsUnit = false;
        friend bool operator==(const LevelText&, const LevelText&) = default;
    };
    LevelText levelText(std::size_t slot, const std::optional<DiGiCoChannel>& channel) const;
    // A value text as the value font lays it out in a room that wide: its
    // advance, and the text cut to the room where it does not fit.
    struct MeasuredText {
        double advance = 0;
        QString shown;
        bool isCut = false;
        double height = 0; // of the font's line
    };
    // The unit text the same way, in the unit font: it is drawn with every value.
    const MeasuredText& measuredUnit(double room) const;
    // A value or unit text as a painter of the strip's resolution lays out
    // one line of it: its glyphs placed from the line's origin, and the size
    // of the line, from which a drawing of it knows whether to clip.
    struct ShapedText {
        QList<QGlyphRun> runs;
        double width = 0; // natural, as the line measures it
        double advance = 0;
        double height = 0;
    };
    // Shaping a value again at every redraw is most of its drawing: the
    // shown texts are kept per font, bounded, beside their measures. None
    // for a text whose painter decorates it (underline) or shapes it another
    // way than a plain left-to-right line. Not thread-safe.
    enum class TextFont { value, unit };
    const ShapedText* shapedText(TextFont font, const QString& text, QPainter& painter) const;
    // Whether texts are drawn from those glyphs (the default) or shaped by
    // the painter at every drawing, for comparing the two.
    void setShapesTexts(bool shapes) { shapesTexts_ = shapes; }
    // A level's value text (as faderValueText gives it) measured in a room
    // that wide; none without a level. Kept, bounded, by what decides the
    // text: the level as it rounds at the fraction digits, its sign, and the
    // locale. Formatting and measuring a level cost more than drawing it, and
    // faders come back to the same texts. Valid until the next call. Not
    // thread-safe.
    struct MeasuredLevel {
        QString text;
        MeasuredText measured;
        // Of the shown text, once drawn from glyphs.
        mutable bool isShaped = false;
        mutable std::optional<ShapedText> shaped;
    };
    const MeasuredLevel* measuredLevel(std::optional<double> decibels, double room) const;
    // The glyphs of a level's shown text, as shapedText gives them.
    const ShapedText* shapedLevel(const MeasuredLevel& level, QPainter& painter) const;
    // The filled part of a slot's track; none when it shows no fill.
    std::optional<QRectF> trackFill(std::size_t slot, const std::optional<DiGiCoChannel>& channel) const;

    // The whole pixels a drawing of those zones may touch, inside the image.
    std::vector<QRect> touchedPixels(const ZoneMap& zones) const;

private:
    // What decides a level's text in one locale.
    struct LevelKey {
        std::int64_t number = 0; // rounded, or the value's bits
        double room = 0;
        std::uint8_t kind = 0;
        std::uint8_t digits = 0;
        friend bool operator==(const LevelKey&, const LevelKey&) = default;
    };
    static LevelKey levelKey(double decibels, int digits, double room);
    struct LevelKeyHash {
        std::size_t operator()(const LevelKey& key) const noexcept;
    };
    mutable std::unordered_map<LevelKey, MeasuredLevel, LevelKeyHash> levels_;
    mutable QLocale levelLocale_;
    // The value font's metrics on the measuring device, for the font they
    // were made from: the data's own, never copied with it to another thread.
    struct KeptMetrics {
        std::optional<std::pair<QFont, QFontMetricsF>> metrics;
        KeptMetrics() = default;
        KeptMetrics(const KeptMetrics&) {}
        KeptMetrics& operator=(const KeptMetrics&) {
            metrics.reset();
            return *this;
        }
    };
    mutable KeptMetrics levelMetrics_;

    mutable std::map<double, MeasuredText> measuredUnits_;
    // Absent where the text is not drawn from glyphs.
    mutable std::map<QString, std::optional<ShapedText>> shapedValues_, shapedUnits_;
    bool shapesTexts_ = true;
};

// Redraws the tracks of a laid-out strip without a painter and a rounded
// clip per redraw: a painter per track stays open on a private bitmap they
// share, clipped once to its track as the strip's drawing clips it (a clip
// of every track would be searched along each row for the one filled), and
// a redrawn track is reset from its bare zone where it was painted last,
// filled there and copied out. The pixels are those the strip's own drawing
// of the zone gives. Takes the tracks clear of the slot's rounded corners
// and of its other zones, on whole pixels. Made per layout; one thread.
class DiGiCoStripTracks {
public:
    explicit DiGiCoStripTracks(const DiGiCoStripData& data);
    ~DiGiCoStripTracks();
    DiGiCoStripTracks(const DiGiCoStripTracks&) = delete;
    DiGiCoStripTracks& operator=(const DiGiCoStripTracks&) = delete;

    bool takes(std::size_t slot) const { return slot < taken_.size() && taken_[slot]; }
    // The slot's track zone showing the channel's level, into an image of the
    // strip's size; notes the box of the pixels that changed. Where the image
    // still holds the last drawing of the track (the same image, or a copy
    // caught up with it), only the pixels that drawing or this one painted
    // are compared: the rest of the zone is bare in both.
    void draw(std::size_t slot, const std::optional<DiGiCoChannel>& channel, QImage& into);
    // Another drawing went over the slot's track zone, or over every one.
    void forget(std::size_t slot) {
        if (slot < holds_.size()) holds_[slot] = false;
    }
    void forgetAll() { holds_.assign(holds_.size(), false); }
    // Those boxes, one per track that changed, since the strip's last drawing began.
    const std::vector<QRect>& changed() const noexcept { return changed_; }
    void startDrawing() { changed_.clear(); }
    // The zones the strip's drawing leaves to the tracks taken off: a level
    // keeps its value zone.
    DiGiCoStripData::ZoneMap withoutTracks(const DiGiCoStripData::ZoneMap& zones) const;

private:
    DiGiCoStripData data_;
    std::vector<bool> taken_;
    QImage bare_;
    // Whether the bare picture already shows every empty track.
    bool bareHasTracks_ = false;
    QImage scratch_;
    uchar* scratchBits_ = nullptr;
    std::vector<QRect> changed_;
    // Per slot, none where not taken: an image on the scratch bits and its painter.
    struct Painter {
        std::unique_ptr<QImage> view;
        std::unique_ptr<QPainter> painter;
    };
    std::vector<Painter> painters_;
    // Per slot, the pixels of its zone the scratch holds apart from the bare picture.
    std::vector<QRect> painted_;
    // Per slot, whether the image drawn into holds its zone as the scratch
    // does; never where another slot reaches into a track.
    std::vector<bool> holds_;
    bool apart_ = true;
};

// What a partial redraw repaints when a slot's channel went from one value to the other.
DiGiCoStripData::Zones changedZones(const std::optional<DiGiCoChannel>& from, const std::optional<DiGiCoChannel>& to);

} // namespace kestrin
