#include "families/digico/widgets/DiGiCoStripData.h"

#include "models/layout/widgets/ChangedPixels.h"
#include "models/layout/widgets/WidgetTextAttributes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace kestrin {

namespace {

double nearest(double x) { return std::round(x); }
double clamp0(double x) { return std::max(x, 0.0); }

struct TickRow {
    double decibels;
    const char* text;
    bool unity;
};
constexpr TickRow tickTable[] = {{10, "+10", false}, {5, "+5", false},   {0, "0", true},     {-5, "-5", false},
                                 {-10, "-10", false}, {-30, "-30", false}, {-90, "-inf", false}};

// Measuring and drawing share one resolution: a point is a pixel.
constexpr int dotsPerMeter72 = 2835;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeter72);
        image.setDotsPerMeterY(dotsPerMeter72);
        return image;
    }();
    return device;
}

QColor withAlphaTimes(QColor color, double k) {
    color.setAlphaF(float(color.alphaF() * k));
    return color;
}

QColor busColor(WidgetDiGiCoBusType bus) {
    switch (bus) {
    case WidgetDiGiCoBusType::input: return QColor(198, 205, 255);
    case WidgetDiGiCoBusType::aux: return QColor(174, 90, 231);
    case WidgetDiGiCoBusType::group: return QColor(222, 45, 45);
    case WidgetDiGiCoBusType::matrix: return QColor(80, 255, 228);
    case WidgetDiGiCoBusType::controlGroup: return QColor(43, 159, 255);
    }
    return QColor(43, 159, 255);
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

} // namespace

QFont DiGiCoStripSettings::stripFont(double size) const { return makeWidgetFont(font, size, bold, italic); }

DiGiCoStripTextAttributes stripTextAttributes(QFont font, bool underline, const QColor& color) {
    font.setUnderline(underline);
    return {std::move(font), underline, color};
}

DiGiCoStripTextMetrics stripTextMetrics(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font, &measureDevice());
    return {nearest(metrics.ascent() + metrics.descent()), metrics.ascent(),
            text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text)};
}

QColor stripTrackColor(const QColor& background) {
    const QColor rgb = background.toRgb();
    double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const double a = rgb.alphaF();
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double amount = 0.35 * (a >= 0.75 ? 4 * (a - 0.75) : 0.0);
    auto shift = [&](double c) { return luminance > 0.5 ? c * (1 - amount) : c + (1 - c) * amount; };
    r = shift(r), g = shift(g), b = shift(b);
    const double alpha = a >= 0.75 ? 1.0 : 0.25 / (1 - a);
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::min(alpha, 1.0)));
}

// ---- slot geometry ----

DiGiCoStripDataSlot DiGiCoStripDataSlot::make(const DiGiCoStripSlotChoice& slot, const Metrics& m, bool isVertical,
                                              bool showChannelLabel, bool showFaderValue, bool showStatusDrawer,
                                              double offset, double width, double height, bool displayUnits) {
    DiGiCoStripDataSlot s;
    if (!slot.isBlank) s.channelNumber = slot.channelNumber;
    s.rect = isVertical ? QRectF(0, offset, width, height) : QRectF(offset, 0, width, height);
    const QRectF& r = s.rect;
    if (showChannelLabel) s.bandRect = QRectF(r.left(), r.top(), r.width(), m.band);
    if (showStatusDrawer) s.drawerRect = QRectF(r.left(), r.bottom() - m.drawer, r.width(), m.drawer);
    const double upper = s.bandRect ? s.bandRect->bottom() : r.top();
    const double lower = s.drawerRect ? s.drawerRect->top() : r.bottom();
    s.plateRect = QRectF(r.left(), upper, r.width(), clamp0(lower - upper));
    const QRectF& plate = s.plateRect;

    bool showTicks = false;
    double markY = 0, labelY = 0, columnX = 0;
    if (isVertical) {
        const double need = m.tickLabel.height() + m.tickLength + m.tickGap;
        showTicks = !showFaderValue || plate.height() - 3 * m.gap - m.valueLine - m.track >= need;
        labelY = plate.bottom() - m.gap - m.tickLabel.height();
        markY = labelY - m.tickLength;
        const double trackLower = showTicks ? markY - m.tickGap : plate.bottom() - m.gap;
        const double trackUpper = showFaderValue ? trackLower - m.track : plate.top() + m.gap;
        s.trackRect = QRectF(r.left() + m.trackEnd, trackUpper, clamp0(r.width() - 2 * m.trackEnd),
                             clamp0(trackLower - trackUpper));
        if (showFaderValue) {
            const QRectF area(r.left() + m.trackEnd, plate.top() + m.gap, clamp0(r.width() - 2 * m.trackEnd),
                              clamp0((s.trackRect.top() - m.gap) - (plate.top() + m.gap)));
            s.valueRect = QRectF(area.left(), nearest(area.center().y() - m.valueLine / 2), area.width(), m.valueLine);
            if (displayUnits)
                s.unitRect = QRectF(area.left(), s.valueRect->top() + m.valueAscender - m.unitAscender, area.width(),
                                    m.unitLine);
        }
        s.stop = s.trackRect.left() + m.trackRadius;
        s.top = s.trackRect.right() - m.trackRadius;
        s.valueAlignment = DiGiCoStripAlignment::leading;
        s.unitAlignment = DiGiCoStripAlignment::trailing;
        s.tickAlignment = DiGiCoStripAlignment::center;
    } else {
        const double column = m.tickLabel.width() + m.tickGap + m.tickLength + m.tickGap;
        if (!showFaderValue) {
            showTicks = true;
            columnX = r.left() + m.margin;
        } else {
            const double room = r.width() - 3 * m.margin - std::max(m.valueWidth, m.unitWidth) - m.track;
            showTicks = room >= column;
            columnX = r.right() - m.margin - (showTicks ? m.track + column : m.track);
        }
        const double trackX = showTicks ? columnX + column : columnX;
        const double trackWidth = showFaderValue ? m.track : clamp0(r.right() - m.margin - trackX);
        s.trackRect =
            QRectF(trackX, plate.top() + m.trackEnd, trackWidth, clamp0(plate.height() - 2 * m.trackEnd));
        if (showFaderValue) {
            const double valueX = r.left() + m.margin;
            const double valueWidth = clamp0(columnX - m.margin - valueX);
            const double block = m.valueLine + (displayUnits ? m.unitLine : 0);
            const double valueY = nearest(plate.center().y() - block / 2);
            s.valueRect = QRectF(valueX, valueY, valueWidth, m.valueLine);
            if (displayUnits) s.unitRect = QRectF(valueX, valueY + m.valueLine, valueWidth, m.unitLine);
        }
        s.stop = s.trackRect.bottom() - m.trackRadius;
        s.top = s.trackRect.top() + m.trackRadius;
        s.valueAlignment = DiGiCoStripAlignment::center;
        s.unitAlignment = DiGiCoStripAlignment::center;
        s.tickAlignment = DiGiCoStripAlignment::trailing;
    }

    if (s.valueRect || s.unitRect) {
        QRectF level;
        if (s.valueRect) level = level.united(*s.valueRect);
        if (s.unitRect) level = level.isNull() ? *s.unitRect : level.united(*s.unitRect);
        if (!level.isNull()) s.levelRect = level;
    }
    if (showTicks) {
        for (const auto& row : tickTable) {
            const double p = s.position(faderFraction(row.decibels).value_or(0));
            Tick tick;
            tick.text = QString::fromLatin1(row.text);
            tick.isUnity = row.unity;
            if (isVertical) {
                tick.mark = QRectF(nearest(p - m.tickThickness / 2), markY, m.tickThickness, m.tickLength);
                tick.label = QRectF(nearest(p - m.tickLabel.width() / 2), labelY, m.tickLabel.width(),
                                    m.tickLabel.height());
            } else {
                tick.label = QRectF(columnX, nearest(p - m.tickLabel.height() / 2), m.tickLabel.width(),
                                    m.tickLabel.height());
                tick.mark = QRectF(columnX + m.tickLabel.width() + m.tickGap, nearest(p - m.tickThickness / 2),
                                   m.tickLength, m.tickThickness);
            }
            s.ticks.push_back(std::move(tick));
        }
    }
    if (s.drawerRect) {
        const QRectF& d = *s.drawerRect;
        const double split = nearest(d.center().x());
        s.muteRect = QRectF(d.left(), d.top(), split - d.left(), d.height());
        s.soloRect = QRectF(split, d.top(), d.right() - split, d.height());
    }
    s.isHorizontalFader = isVertical;
    return s;
}

// ---- layout ----

DiGiCoStripData DiGiCoStripData::make(const DiGiCoStripSettings& w, double scale) {
    DiGiCoStripData d;
    d.busType = consoleBusType(w.busType);
    for (const auto& slot : w.slots)
        if (!slot.isBlank) d.stateKeys.insert(DiGiCoStateKey::channel(d.busType, slot.channelNumber));
    d.unitText = w.displayUnits ? QStringLiteral("dB") : QString();
    // Stored as given; a value text has at most four digits.
    d.faderFractionDigits = int(std::clamp<std::int64_t>(w.faderFractionDigits, 0, 4));

    const QColor bus = busColor(w.busType);
    d.bandColor = bus;
    d.fillColor = bus;
    d.slotBackgroundColor = w.slotBackgroundColor;
    d.slotBlankColor = w.blankSlotBackgroundColor;
    d.trackColor = stripTrackColor(w.slotBackgroundColor);

    const bool vertical = w.orientation == DiGiCoStripOrientation::vertical;
    const double W = w.size.width(), H = w.size.height();
    const auto n = double(w.slots.size());
    double divisionGap = 0, slotLength = 0;
    if (n >= 1) {
        const double unit = (vertical ? H : W) / (1.05 * n - 0.05);
        divisionGap = nearest(0.05 * unit);
        slotLength = nearest(unit);
    }
    const double stacked = n >= 1 ? n * slotLength + (n - 1) * divisionGap : 0;
    const QSizeF slotSize = vertical ? QSizeF(nearest(W), slotLength) : QSizeF(slotLength, nearest(H));
    d.width = int(vertical ? nearest(W) : stacked);
    d.height = int(vertical ? stacked : nearest(H));

    const QFont valueFont = w.stripFont(w.fontSize * scale);
    const QFont unitFont = w.stripFont(w.fontSize * scale * 0.723404255319149);
    const QFont labelFont = w.stripFont(w.channelLabelTextSize * scale);
    const QFont drawerFont = w.stripFont(w.statusDrawerTextSize * scale);
    QFont tickFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    tickFont.setPointSizeF(std::max(nearest(10 * scale), 1.0));

    d.valueAttributes = stripTextAttributes(valueFont, w.underline, w.slotTextColor);
    d.unitAttributes = stripTextAttributes(unitFont, w.underline, withAlphaTimes(w.slotTextColor, 0.6));
    d.labelAttributes = stripTextAttributes(labelFont, w.underline, w.channelLabelTextColor);
    d.unreportedLabelAttributes =
        stripTextAttributes(labelFont, w.underline, withAlphaTimes(w.channelLabelTextColor, 0.35));
    d.drawerAttributes = stripTextAttributes(drawerFont, w.underline, w.statusDrawerTextColor);
    d.tickAttributes = stripTextAttributes(tickFont, false, white(0.6));
    d.unityTickAttributes = stripTextAttributes(tickFont, false, white(1));

    const QString sample = faderValueText(-88.8888, d.faderFractionDigits).value_or(QString());
    const auto value = stripTextMetrics(d.valueAttributes.font, sample);
    const auto unit = stripTextMetrics(d.unitAttributes.font, d.unitText);
    const double labelHeight = QFontMetricsF(d.labelAttributes.font, &measureDevice()).height();
    const double drawerHeight = QFontMetricsF(d.drawerAttributes.font, &measureDevice()).height();

    const QSizeF ref = vertical ? QSizeF(500, 420) : QSizeF(420, 500);
    const double mx = slotSize.width() / ref.width(), my = slotSize.height() / ref.height();
    const double along = vertical ? mx : my;
    const double across = vertical ? my : mx;
    auto& m = d.metrics;
    m.margin = nearest(16 * mx);
    m.gap = nearest(10 * my);
    m.trackEnd = nearest(16 * along);
    m.tickGap = nearest(4 * scale);
    m.track = nearest(80 * across);
    m.trackRadius = 8 * across;
    m.tickLength = nearest(7 * scale);
    m.tickThickness = std::max(nearest(scale), 1.0);
    m.tickLabel = QSizeF(nearest(34 * 0.5555555555555556 * scale), nearest(24 * 0.5555555555555556 * scale));
    m.cornerRadius = 16 * std::min(mx, my);
    m.band = nearest(1.5 * labelHeight);
    m.drawer = nearest(1.5 * drawerHeight);
    m.valueLine = value.line, m.valueAscender = value.ascender, m.valueWidth = value.width;
    m.unitLine = unit.line, m.unitAscender = unit.ascender, m.unitWidth = unit.width;

    double offset = 0;
    for (const auto& slot : w.slots) {
        auto laid = DiGiCoStripDataSlot::make(slot, m, vertical, w.showChannelLabel, w.showFaderValue,
                                              w.showStatusDrawer, offset, slotSize.width(), slotSize.height(),
                                              w.displayUnits);
        offset = (vertical ? laid.rect.bottom() : laid.rect.right()) + divisionGap;
        d.slots.push_back(std::move(laid));
    }
    return d;
}

// ---- drawing ----

namespace {

const QColor& fixedColor(int which) {
    static const QColor colors[] = {
        white(0.6), white(1), white(0.2), QColor::fromRgbF(240 / 255.f, 40 / 255.f, 40 / 255.f, 0.8f),
        QColor::fromRgbF(45 / 255.f, 230 / 255.f, 85 / 255.f, 0.8f)};
    return colors[which];
}
const QColor& tickColor() { return fixedColor(0); }
const QColor& unityTickColor() { return fixedColor(1); }
const QColor& offColor() { return fixedColor(2); }
const QColor& muteOnColor() { return fixedColor(3); }
const QColor& soloOnColor() { return fixedColor(4); }

Qt::Alignment qtAlignment(DiGiCoStripAlignment alignment) {
    switch (alignment) {
    case DiGiCoStripAlignment::leading: return Qt::AlignLeft;
    case DiGiCoStripAlignment::center: return Qt::AlignHCenter;
    case DiGiCoStripAlignment::trailing: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// As QPainter::drawText lays out one line of a plain text in a rectangle
// and draws it: placed by the alignment from the line's advance, on
// positions of a 64th of a pixel, and clipped to the rectangle only where
// the line's box is larger.
void drawShaped(QPainter& p, const QRectF& r, DiGiCoStripAlignment alignment,
                const DiGiCoStripData::ShapedText& shaped) {
    const auto offset = [&](double width) {
        return alignment == DiGiCoStripAlignment::trailing ? r.width() - width
               : alignment == DiGiCoStripAlignment::center ? (r.width() - width) / 2
                                                           : 0.0;
    };
    const QRectF bounds(r.x() + offset(shaped.width), r.y(), shaped.width, shaped.height);
    const bool clip = !r.contains(bounds);
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    const auto fixed = [](double v) { return qRound(v * 64) / 64.0; };
    const QPointF origin(fixed(r.x() + offset(shaped.advance)), fixed(r.y()));
    for (const QGlyphRun& run : shaped.runs) p.drawGlyphRun(origin, run);
    if (clip) p.restore();
}

// With the text measured already (as the same font measures it on this
// device), only its drawing shapes it, and with its glyphs kept (from the
// strip's data, in that font), not even that.
// A text measured for any device (fromAnyDevice) is taken as measured on
// this one; else only where the device has the measuring resolution.
void drawText(QPainter& p, const QString& text, const QRectF& r, const DiGiCoStripTextAttributes& attributes,
              DiGiCoStripAlignment alignment, const DiGiCoStripData::MeasuredText* measured = nullptr,
              bool fromAnyDevice = true, const DiGiCoStripData* shaper = nullptr,
              DiGiCoStripData::TextFont font = DiGiCoStripData::TextFont::value,
              const DiGiCoStripData::MeasuredLevel* level = nullptr) {
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setPen(attributes.color);
    // Measured on a device of this resolution, the text needs no metrics of
    // its own: making them resolves the font for the device again.
    const QPaintDevice* device = p.device();
    const bool measuredHere = measured && device->logicalDpiX() == measureDevice().logicalDpiX() &&
                              device->logicalDpiY() == measureDevice().logicalDpiY();
    if (!measuredHere && !fromAnyDevice) measured = nullptr;
    std::optional<QFontMetricsF> metrics;
    if (!measuredHere) metrics.emplace(attributes.font, device);
    const double w = measured ? measured->advance : metrics->horizontalAdvance(text);
    const double h = measuredHere ? measured->height : metrics->height();
    const double y = nearest(r.center().y() - h / 2);
    const bool isCut = r.width() < w;
    const QString cut = !isCut ? QString() : measured ? measured->shown : metrics->elidedText(text, Qt::ElideRight, r.width());
    const QString& shown = isCut ? cut : text;
    // The glyphs are laid out for the measuring resolution.
    // A level's glyphs are kept with it: its shown text is the one measured.
    const DiGiCoStripData::ShapedText* shaped = !measuredHere || !shaper ? nullptr
                                                : level                  ? shaper->shapedLevel(*level, p)
                                                                         : shaper->shapedText(font, shown, p);
    if (!shaped) p.setFont(attributes.font);
    if (isCut) {
        const QRectF line(r.left(), y, r.width(), h);
        if (shaped)
            drawShaped(p, line, alignment, *shaped);
        else
            p.drawText(line, int(qtAlignment(alignment) | Qt::AlignTop), cut);
    } else {
        const double x = alignment == DiGiCoStripAlignment::leading  ? r.left()
                         : alignment == DiGiCoStripAlignment::center ? nearest(r.center().x() - w / 2)
                                                                     : r.right() - w;
        const QRectF line(x, y, w, h);
        if (shaped)
            drawShaped(p, line, DiGiCoStripAlignment::leading, *shaped);
        else
            p.drawText(line, int(Qt::AlignLeft | Qt::AlignTop), text);
    }
    p.restore();
}

// Clears the zone, clips to it and to the slot's rounded shape, and lays the background.
template <class F>
void inZone(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s, const QRectF& r,
            const QColor& background, F&& paint) {
    // The rounded corners only cut a zone that reaches into them; a path
    // clip costs a mask, so zones clear of the corners keep the plain one.
    const double corner = d.metrics.cornerRadius;
    const bool clearOfCorners = s.rect.adjusted(corner, 0, -corner, 0).contains(r) ||
                                s.rect.adjusted(0, corner, 0, -corner).contains(r);
    // Over whole pixels, unclipped, the background laid over the cleared
    // zone is the background itself: set at once, not blended pixel by pixel.
    const bool whole = clearOfCorners && QRectF(r.toRect()) == r && !p.hasClipping() && p.transform().isIdentity();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, whole ? background : QColor(Qt::transparent));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(r);
    if (!clearOfCorners) {
        QPainterPath shape;
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(s.rect, corner, corner);
        p.setClipPath(shape, Qt::IntersectClip);
    }
    if (!whole) p.fillRect(r, background);
    paint();
    p.restore();
}

QString channelText(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

void drawTicks(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s) {
    for (const auto& tick : s.ticks) {
        p.fillRect(tick.mark, tick.isUnity ? unityTickColor() : tickColor());
        drawText(p, tick.text, tick.label, tick.isUnity ? d.unityTickAttributes : d.tickAttributes, s.tickAlignment);
    }
}

void drawLabel(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s,
               const std::optional<DiGiCoChannel>& channel) {
    if (!s.bandRect || !s.channelNumber) return;
    p.fillRect(*s.bandRect, channel ? d.bandColor : offColor());
    const QString number = QString::number(*s.channelNumber);
    if (channel && channel->name)
        drawText(p, number + QStringLiteral(": ") + channelText(*channel->name), *s.bandRect, d.labelAttributes,
                 DiGiCoStripAlignment::center);
    else
        drawText(p, number, *s.bandRect, d.unreportedLabelAttributes, DiGiCoStripAlignment::center);
}

void drawValue(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s,
               const std::optional<DiGiCoChannel>& channel) {
    if (!s.valueRect || !channel) return;
    if (const auto* level = d.measuredLevel(channel->decibels, s.valueRect->width()))
        drawText(p, level->text, *s.valueRect, d.valueAttributes, s.valueAlignment, &level->measured, true, &d,
                 DiGiCoStripData::TextFont::value, level);
}

bool showsUnit(const DiGiCoStripData& d, const DiGiCoStripDataSlot& s, const std::optional<DiGiCoChannel>& channel) {
    return !d.unitText.isEmpty() && s.unitRect && channel && channel->decibels && *channel->decibels > -90.0;
}

void drawUnit(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s,
              const std::optional<DiGiCoChannel>& channel) {
    if (!showsUnit(d, s, channel)) return;
    drawText(p, d.unitText, *s.unitRect, d.unitAttributes, s.unitAlignment, &d.measuredUnit(s.unitRect->width()),
             false, &d, DiGiCoStripData::TextFont::unit);
}

// Whether the value's zone can be repainted without the unit's: it takes
// whole pixels, none of the unit's, and its text is clipped to it.
bool valueApart(const DiGiCoStripDataSlot& s) {
    return s.valueRect && QRectF(s.valueRect->toRect()) == *s.valueRect &&
           (!s.unitRect || !s.valueRect->intersects(*s.unitRect));
}

std::optional<QRectF> fillOf(const DiGiCoStripDataSlot& s, const std::optional<DiGiCoChannel>& channel) {
    const auto f = channel ? faderFraction(channel->decibels) : std::nullopt;
    if (!f || !(*f > 0)) return std::nullopt;
    const double at = s.position(*f);
    const QRectF& t = s.trackRect;
    return s.isHorizontalFader ? QRectF(t.left(), t.top(), clamp0(at - t.left()), t.height())
                               : QRectF(t.left(), at, t.width(), clamp0(t.bottom() - at));
}

void drawTrack(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s,
               const std::optional<DiGiCoChannel>& channel) {
    p.save();
    QPainterPath track;
    track.setFillRule(Qt::WindingFill);
    track.addRoundedRect(s.trackRect, d.metrics.trackRadius, d.metrics.trackRadius);
    p.setClipPath(track, Qt::IntersectClip);
    p.fillRect(s.trackRect, d.trackColor);
    if (const auto fill = fillOf(s, channel)) p.fillRect(*fill, d.fillColor);
    p.restore();
}

void drawDrawer(QPainter& p, const DiGiCoStripData& d, const DiGiCoStripDataSlot& s,
                const std::optional<DiGiCoChannel>& channel) {
    if (!s.muteRect || !s.soloRect) return;
    const bool muted = channel && channel->isMuted.value_or(false);
    const bool soloed = channel && channel->isSoloed.value_or(false);
    p.fillRect(*s.muteRect, muted ? muteOnColor() : offColor());
    drawText(p, QStringLiteral("M"), *s.muteRect, d.drawerAttributes, DiGiCoStripAlignment::center);
    p.fillRect(*s.soloRect, soloed ? soloOnColor() : offColor());
    drawText(p, QStringLiteral("S"), *s.soloRect, d.drawerAttributes, DiGiCoStripAlignment::center);
}

} // namespace

std::optional<QImage> DiGiCoStripData::makeContext() const {
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDotsPerMeterX(dotsPerMeter72);
    image.setDotsPerMeterY(dotsPerMeter72);
    image.fill(Qt::transparent);
    return image;
}

void DiGiCoStripData::draw(const std::vector<std::optional<DiGiCoChannel>>& channels,
                           const std::optional<ZoneMap>& zones, QImage& into, DiGiCoStripTracks* tracks) const {
    static const std::optional<DiGiCoChannel> none;
    // Drawn once the painter is done with the image, in slot order: a track
    // goes over its slot's value zone, as below.
    std::vector<std::size_t> taken;
    if (!zones && tracks) tracks->forgetAll();
    {
    QPainter p(&into);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& s = slots[i];
        const auto& channel = i < channels.size() ? channels[i] : none;
        if (!zones) {
            inZone(p, *this, s, s.rect, s.channelNumber ? slotBackgroundColor : slotBlankColor, [&] {
                if (!s.channelNumber) return;
                drawTicks(p, *this, s);
                drawLabel(p, *this, s, channel);
                drawValue(p, *this, s, channel);
                drawUnit(p, *this, s, channel);
                drawTrack(p, *this, s, channel);
                drawDrawer(p, *this, s, channel);
            });
            continue;
        }
        const auto found = zones->find(i);
        if (found == zones->end() || found->second == 0 || !s.channelNumber) continue;
        const Zones z = found->second;
        // A value zone that reaches into the track clears part of it.
        if (tracks && s.levelRect && s.levelRect->intersects(s.trackRect) && (z & (level | levelValue | valueText)))
            tracks->forget(i);
        if ((z & label) && s.bandRect)
            inZone(p, *this, s, *s.bandRect, slotBackgroundColor, [&] { drawLabel(p, *this, s, channel); });
        if (((z & (level | levelValue)) && s.levelRect) || ((z & valueText) && s.levelRect && !valueApart(s)))
            inZone(p, *this, s, *s.levelRect, slotBackgroundColor, [&] {
                drawValue(p, *this, s, channel);
                drawUnit(p, *this, s, channel);
            });
        else if ((z & valueText) && s.levelRect)
            inZone(p, *this, s, *s.valueRect, slotBackgroundColor, [&] { drawValue(p, *this, s, channel); });
        if ((z & (level | levelFill)) && tracks && tracks->takes(i))
            taken.push_back(i);
        else if (z & (level | levelFill))
            inZone(p, *this, s, s.trackRect, slotBackgroundColor, [&] { drawTrack(p, *this, s, channel); });
        if ((z & drawer) && s.drawerRect)
            inZone(p, *this, s, *s.drawerRect, slotBackgroundColor, [&] { drawDrawer(p, *this, s, channel); });
    }
    }
    if (tracks) tracks->startDrawing();
    for (const std::size_t i : taken) tracks->draw(i, i < channels.size() ? channels[i] : none, into);
}

namespace {

// Rows of 32-bit pixels inside the rectangle, from one bitmap to another.
void copyRows(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride, const QRect& r) {
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to + y * toStride + std::ptrdiff_t(r.left()) * 4, from + y * fromStride + std::ptrdiff_t(r.left()) * 4,
                    bytes);
}

} // namespace

DiGiCoStripTracks::DiGiCoStripTracks(const DiGiCoStripData& data) : data_(data), taken_(data.slots.size(), false) {
    const auto context = data_.makeContext();
    if (!context) return;
    const double corner = data_.metrics.cornerRadius;
    bool any = false;
    for (std::size_t i = 0; i < data_.slots.size(); ++i) {
        const auto& s = data_.slots[i];
        const QRectF& t = s.trackRect;
        const QRect whole = t.toRect();
        // The zone's drawing then sets no clip of its own but the track's, and
        // nothing else of the slot is drawn over its pixels.
        const bool clearOfCorners =
            s.rect.adjusted(corner, 0, -corner, 0).contains(t) || s.rect.adjusted(0, corner, 0, -corner).contains(t);
        const bool apart = !(s.bandRect && s.bandRect->intersects(t)) && !(s.drawerRect && s.drawerRect->intersects(t));
        if (!s.channelNumber || t.isEmpty() || QRectF(whole) != t || !clearOfCorners || !apart ||
            !QRect(0, 0, data_.width, data_.height).contains(whole))
            continue;
        taken_[i] = true;
        any = true;
    }
    if (!any) return;
    bare_ = *context;
    {
        QPainter p(&bare_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (std::size_t i = 0; i < data_.slots.size(); ++i)
            if (taken_[i]) inZone(p, data_, data_.slots[i], data_.slots[i].trackRect, data_.slotBackgroundColor, [] {});
    }
    scratch_ = bare_.copy();
    // The bits are taken before a painter holds them, and copied in and out
    // through them alone.
    scratchBits_ = scratch_.bits();
    painters_.resize(data_.slots.size());
    painted_.assign(data_.slots.size(), QRect());
    holds_.assign(data_.slots.size(), false);
    for (std::size_t i = 0; i < data_.slots.size(); ++i) {
        if (!taken_[i]) continue;
        const QRectF& t = data_.slots[i].trackRect;
        auto& each = painters_[i];
        each.view = std::make_unique<QImage>(scratchBits_, scratch_.width(), scratch_.height(), scratch_.bytesPerLine(),
                                             scratch_.format());
        each.view->setDotsPerMeterX(dotsPerMeter72);
        each.view->setDotsPerMeterY(dotsPerMeter72);
        each.painter = std::make_unique<QPainter>(each.view.get());
        each.painter->setRenderHint(QPainter::Antialiasing);
        each.painter->setRenderHint(QPainter::TextAntialiasing);
        // As the zone's drawing clips: to the zone, then to its rounded track.
        QPainterPath track;
        track.setFillRule(Qt::WindingFill);
        track.addRoundedRect(t, data_.metrics.trackRadius, data_.metrics.trackRadius);
        each.painter->setClipRect(t);
        each.painter->setClipPath(track, Qt::IntersectClip);
    }
    // An empty track is the same pixels at every redraw: painted once here
    // into the bare picture, so that a redraw paints only the fill. Tracks
    // that overlap would paint over each other, so those are painted each time.
    // Only the slot's own zones are known to go over its track.
    for (std::size_t i = 0; i < data_.slots.size(); ++i)
        for (std::size_t j = 0; j < data_.slots.size(); ++j)
            if (taken_[i] && i != j && data_.slots[j].rect.intersects(data_.slots[i].trackRect)) apart_ = false;
    bool apartFromEachOther = true;
    for (std::size_t i = 0; i < data_.slots.size() && apartFromEachOther; ++i)
        for (std::size_t j = i + 1; j < data_.slots.size() && apartFromEachOther; ++j)
            if (taken_[i] && taken_[j] && data_.slots[i].trackRect.intersects(data_.slots[j].trackRect))
                apartFromEachOther = false;
    if (!apartFromEachOther) return;
    for (std::size_t i = 0; i < data_.slots.size(); ++i)
        if (taken_[i]) painters_[i].painter->fillRect(data_.slots[i].trackRect, data_.trackColor);
    const QRect all(0, 0, scratch_.width(), scratch_.height());
    copyRows(scratchBits_, scratch_.bytesPerLine(), bare_.bits(), bare_.bytesPerLine(), all);
    bareHasTracks_ = true;
}

DiGiCoStripTracks::~DiGiCoStripTracks() {
    for (auto& each : painters_)
        if (each.painter) each.painter->end();
}

void DiGiCoStripTracks::draw(std::size_t slot, const std::optional<DiGiCoChannel>& channel, QImage& into) {
    if (!takes(slot) || slot >= painters_.size() || !painters_[slot].painter || into.size() != scratch_.size()) return;
    QPainter& painter = *painters_[slot].painter;
    const auto& s = data_.slots[slot];
    const QRect zone = s.trackRect.toRect();
    const qsizetype stride = scratch_.bytesPerLine();
    // Reset where the last drawing of the track painted: the rest is bare.
    QRect& painted = painted_[slot];
    copyRows(bare_.constBits(), bare_.bytesPerLine(), scratchBits_, stride, painted);
    const QRect before = painted;
    painted = QRect();
    if (!bareHasTracks_) {
        painter.fillRect(s.trackRect, data_.trackColor);
        painted = zone;
    }
    if (const auto fill = fillOf(s, channel)) {
        painter.fillRect(*fill, data_.fillColor);
        // A pixel further for the antialiased edges.
        painted |= fill->toAlignedRect().adjusted(-1, -1, 1, 1) & zone;
    }
    // Out only where it differs: the fill moves by a few rows, and the box
    // of what changed is what the compositor converts.
    uchar* bits = into.bits();
    const qsizetype intoStride = into.bytesPerLine();
    const QRect compared = holds_[slot] ? (before | painted) & zone : zone;
    holds_[slot] = apart_;
    const QRect box = changedPixelBox(bits, intoStride, scratchBits_, stride, compared);
    if (box.isEmpty()) return;
    copyRows(scratchBits_, stride, bits, intoStride, box);
    changed_.push_back(box);
}

DiGiCoStripData::ZoneMap DiGiCoStripTracks::withoutTracks(const DiGiCoStripData::ZoneMap& zones) const {
    using D = DiGiCoStripData;
    D::ZoneMap left;
    for (auto [i, z] : zones) {
        if (takes(i) && (z & (D::level | D::levelFill)))
            z = (z & ~(D::level | D::levelFill)) | ((z & D::level) ? D::levelValue : 0);
        if (z) left[i] = z;
    }
    return left;
}

DiGiCoStripData::LevelText DiGiCoStripData::levelText(std::size_t slot,
                                                     const std::optional<DiGiCoChannel>& channel) const {
    LevelText shown;
    if (slot >= slots.size()) return shown;
    const auto& s = slots[slot];
    shown.showsUnit = showsUnit(*this, s, channel);
    if (!s.valueRect || !channel) return shown;
    const auto* level = measuredLevel(channel->decibels, s.valueRect->width());
    if (!level) return shown;
    shown.isCut = level->measured.isCut;
    shown.value = level->measured.shown;
    return shown;
}

namespace {

// As drawText measures and cuts it.
DiGiCoStripData::MeasuredText measure(const QFontMetricsF& metrics, const QString& text, double room) {
    DiGiCoStripData::MeasuredText measured;
    measured.advance = metrics.horizontalAdvance(text);
    measured.isCut = room < measured.advance;
    measured.shown = measured.isCut ? metrics.elidedText(text, Qt::ElideRight, room) : text;
    measured.height = metrics.height();
    return measured;
}

DiGiCoStripData::MeasuredText measure(const QFont& font, const QString& text, double room) {
    return measure(QFontMetricsF(font, &measureDevice()), text, room);
}

enum LevelKind : std::uint8_t { belowFloor, positive, negative, valueBits };

} // namespace

std::size_t DiGiCoStripData::LevelKeyHash::operator()(const LevelKey& key) const noexcept {
    std::uint64_t roomBits = 0;
    std::memcpy(&roomBits, &key.room, sizeof key.room);
    std::uint64_t h = std::uint64_t(key.number) * 0x9E3779B97F4A7C15ull;
    h ^= (roomBits ^ (std::uint64_t(key.kind) << 8 | key.digits)) * 0xC2B2AE3D27D4EB4Full;
    return std::size_t(h ^ (h >> 29));
}

DiGiCoStripData::LevelKey DiGiCoStripData::levelKey(double decibels, int digits, double room) {
    LevelKey key;
    key.room = room;
    key.digits = std::uint8_t(digits);
    if (!(decibels > -90.0)) {
        key.kind = belowFloor;
        return key;
    }
    static constexpr double powers[] = {1, 10, 100, 1000, 10000};
    const double scaled = std::abs(decibels) * powers[digits];
    const double whole = std::floor(scaled);
    const double rest = scaled - whole;
    // Below 2^31 the product is within 2^-22 of the exact one, so a rest
    // further from a half rounds as the exact value does, by any rule for
    // halves. Else, and for a zero of either sign, the value decides.
    if (decibels != 0 && scaled < 0x1p31 && std::abs(rest - 0.5) > 0x1p-20) {
        key.kind = decibels < 0 ? negative : positive;
        key.number = std::int64_t(whole) + (rest > 0.5 ? 1 : 0);
    } else {
        key.kind = valueBits;
        std::memcpy(&key.number, &decibels, sizeof decibels);
    }
    return key;
}

const DiGiCoStripData::MeasuredLevel* DiGiCoStripData::measuredLevel(std::optional<double> decibels,
                                                                     double room) const {
    if (!decibels) return nullptr;
    // The texts follow the user's locale wherever it changes to.
    if (const QLocale locale; locale != levelLocale_) {
        levels_.clear();
        levelLocale_ = locale;
    }
    const int digits = std::clamp(faderFractionDigits, 0, 4);
    const LevelKey key = levelKey(*decibels, digits, room);
    if (const auto found = levels_.find(key); found != levels_.end()) return &found->second;
    // Values with many fraction digits need not grow it without end.
    if (levels_.size() >= 4096) levels_.clear();
    QString text = faderValueText(decibels, faderFractionDigits).value_or(QString());
    // Metrics made afresh for each text would look the font up again.
    auto& kept = levelMetrics_.metrics;
    if (!kept || kept->first != valueAttributes.font)
        kept.emplace(valueAttributes.font, QFontMetricsF(valueAttributes.font, &measureDevice()));
    MeasuredText measured = measure(kept->second, text, room);
    return &levels_.emplace(key, MeasuredLevel{std::move(text), std::move(measured), false, std::nullopt})
                 .first->second;
}

const DiGiCoStripData::ShapedText* DiGiCoStripData::shapedLevel(const MeasuredLevel& level, QPainter& painter) const {
    if (!shapesTexts_ || painter.layoutDirection() == Qt::RightToLeft) return nullptr;
    if (!level.isShaped) {
        const ShapedText* shaped = shapedText(TextFont::value, level.measured.shown, painter);
        level.shaped = shaped ? std::optional(*shaped) : std::nullopt;
        level.isShaped = true;
    }
    return level.shaped ? &*level.shaped : nullptr;
}

const DiGiCoStripData::MeasuredText& DiGiCoStripData::measuredUnit(double room) const {
    if (const auto found = measuredUnits_.find(room); found != measuredUnits_.end()) return found->second;
    return measuredUnits_.emplace(room, measure(unitAttributes.font, unitText, room)).first->second;
}

namespace {

// What QPainter::drawText lays out as one line of plain text: no line
// breaks, tabs or length variants it would rewrite first.
bool isPlainLine(const QString& text) {
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == u'\t' || c == QChar::LineSeparator || c == QChar(ushort(0x9c));
    });
}

} // namespace

const DiGiCoStripData::ShapedText* DiGiCoStripData::shapedText(TextFont which, const QString& text,
                                                               QPainter& painter) const {
    // A painter without a direction of its own lays a text out by the text's.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!shapesTexts_ || direction == Qt::RightToLeft) return nullptr;
    auto& shaped = which == TextFont::value ? shapedValues_ : shapedUnits_;
    if (const auto found = shaped.find(text); found != shaped.end()) return found->second ? &*found->second : nullptr;
    // As the measures: many fraction digits need not grow it without end.
    if (shaped.size() >= 4096) shaped.clear();
    // Laid out in the font the painter draws with, as its drawText would.
    painter.setFont((which == TextFont::value ? valueAttributes : unitAttributes).font);
    const QFont font = painter.font();
    std::optional<ShapedText> line;
    if (isPlainLine(text) && !text.isRightToLeft() && !font.underline() && !font.overline() && !font.strikeOut()) {
        QTextLayout layout(text, font, painter.device());
        QTextOption option = layout.textOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        bool one = first.isValid();
        if (one) {
            first.setLineWidth(0x01000000);
            first.setPosition(QPointF(0, 0));
            one = !layout.createLine().isValid();
        }
        layout.endLayout();
        if (one)
            line = ShapedText{first.glyphRuns(), std::max(first.naturalTextWidth(), 0.0), first.horizontalAdvance(),
                              first.ascent() + first.descent()};
    }
    const auto& kept = shaped.emplace(text, std::move(line)).first->second;
    return kept ? &*kept : nullptr;
}

std::optional<QRectF> DiGiCoStripData::trackFill(std::size_t slot, const std::optional<DiGiCoChannel>& channel) const {
    if (slot >= slots.size()) return std::nullopt;
    return fillOf(slots[slot], channel);
}

std::vector<QRect> DiGiCoStripData::touchedPixels(const ZoneMap& zones) const {
    std::vector<QRect> rects;
    const QRect image(0, 0, width, height);
    // A pixel further for the antialiased edges of a fractional rectangle.
    const auto add = [&](const QRectF& r) {
        const QRect whole = r.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(image);
        if (!whole.isEmpty()) rects.push_back(whole);
    };
    for (const auto& [i, z] : zones) {
        if (i >= slots.size() || z == 0) continue;
        const auto& s = slots[i];
        if (!s.channelNumber) continue;
        if ((z & label) && s.bandRect) add(*s.bandRect);
        if ((z & (level | levelValue)) && s.levelRect)
            add(*s.levelRect);
        else if ((z & valueText) && s.levelRect)
            add(valueApart(s) ? *s.valueRect : *s.levelRect);
        if (z & (level | levelFill)) add(s.trackRect);
        if ((z & drawer) && s.drawerRect) add(*s.drawerRect);
    }
    return rects;
}

DiGiCoStripData::Zones changedZones(const std::optional<DiGiCoChannel>& from, const std::optional<DiGiCoChannel>& to) {
    using D = DiGiCoStripData;
    if (!from && !to) return 0;
    if (!from || !to) return D::label | D::level | D::drawer;
    D::Zones zones = 0;
    if (from->name != to->name) zones |= D::label;
    if (from->decibels != to->decibels) zones |= D::level;
    if (from->isMuted != to->isMuted || from->isSoloed != to->isSoloed) zones |= D::drawer;
    return zones;
}

} // namespace kestrin
