#include "families/cuelight/widgets/CueLightWidgetData.h"

#include "models/layout/widgets/WidgetTextAttributes.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

double nearest(double x) { return std::round(x); }

// Text is measured and drawn at 72 dots per inch: a point is a pixel.
const QImage& measureDevice() {
    static const QImage device = WidgetTextImage::makeImage(1, 1);
    return device;
}

QImage makeSurface(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(measureDevice().dotsPerMeterX());
    image.setDotsPerMeterY(measureDevice().dotsPerMeterY());
    image.fill(Qt::transparent);
    return image;
}

QSizeF naturalSize(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font, &measureDevice());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

using O = CueLightWidget::Orientation;
using P = CueLightWidget::GroupPosition;

// The widget never pairs a vertical grid with top or bottom (or the other
// way round); stored data may, and then reads as the axis's first side.
P effectivePosition(O orientation, P position) {
    if (orientation == O::vertical) return position == P::trailing ? P::trailing : P::leading;
    return position == P::bottom ? P::bottom : P::top;
}

QFont sizedFont(WidgetFont font, double points, bool bold, bool italic, bool underline) {
    QFont f = makeWidgetFont(font, points, bold, italic);
    f.setUnderline(underline);
    return f;
}

} // namespace

CueLightGridSettings CueLightGridSettings::of(CueLightWidget& widget, double scale) {
    CueLightGridSettings s;
    const auto& look = widget.settings();
    s.size = widget.placement().size();
    s.orientation = look.orientation;
    s.showGroup = look.showGroup;
    s.groupPosition = look.groupPosition;
    s.showName = look.showName;
    s.groupBackgroundColor = look.groupBackgroundColor.toQColor();
    s.slotBackgroundColor = look.slotBackgroundColor.toQColor();
    s.blankBackgroundColor = look.blankSlotBackgroundColor.toQColor();
    const auto& format = *widget.textFormat();
    // Names are drawn at their stored sizes; only the bitmap bound of the
    // drawn size applies.
    s.groupFont = sizedFont(format.font(), WidgetFontSize{look.groupTextSize}.drawn() * scale, format.bold(),
                            format.italic(), format.underline());
    s.slotFont = sizedFont(format.font(), format.fontSize().drawn() * scale, format.bold(), format.italic(),
                           format.underline());
    s.groupTextColor = look.groupTextColor.toQColor();
    s.slotTextColor = look.slotTextColor.toQColor();
    for (const auto& item : widget.groups()) {
        Item out{item->isBlank(), item->name(), std::nullopt};
        if (item->slots()) {
            std::vector<Slot> slots;
            for (const auto& slot : *item->slots()) slots.push_back({slot->light(), slot->name(), slot->color()});
            out.slots = std::move(slots);
        }
        s.items.push_back(std::move(out));
    }
    return s;
}

double CueLightWidgetData::headerThickness(const QFont& font) {
    return nearest(1.5 * naturalSize(font, QStringLiteral("Ag")).height());
}

double CueLightWidgetData::legacyHeaderThickness(WidgetFont font, LegacyWidgetFontSize textSize,
                                                 ResolutionPreset preset) {
    double points = 18;
    switch (textSize) {
    case LegacyWidgetFontSize::micro: points = 9; break;
    case LegacyWidgetFontSize::tiny: points = 12; break;
    case LegacyWidgetFontSize::small: points = 15; break;
    case LegacyWidgetFontSize::medium: points = 18; break;
    case LegacyWidgetFontSize::large: points = 21; break;
    case LegacyWidgetFontSize::extraLarge: points = 24; break;
    }
    return headerThickness(makeWidgetFont(font, points * legacyLayout(preset).scale, false, false));
}

CueLightWidgetData CueLightWidgetData::make(const CueLightGridSettings& settings) {
    return layout(settings, headerThickness(settings.groupFont));
}

CueLightWidgetData CueLightWidgetData::layout(const CueLightGridSettings& s, double G) {
    CueLightWidgetData data;
    data.look_ = s;
    data.header_ = G;
    std::int64_t n = 0;
    for (const auto& item : s.items) {
        if (item.isBlank) ++n;
        else if (item.slots) n += std::int64_t(item.slots->size());
        if (item.slots)
            for (const auto& slot : *item.slots)
                if (slot.light != INT64_MIN) data.lightIndexes_.insert(slot.light - 1);
    }
    data.slotCount_ = n;
    const bool vertical = s.orientation == O::vertical;
    const P position = effectivePosition(s.orientation, s.groupPosition);
    const double W = s.size.width();
    const double H = s.size.height();
    const double D = 1.05 * double(n) - 0.05;
    double p = 0, ch = 0, cw = 0;
    if (D > 0) {
        if (vertical) {
            p = nearest(0.05 * H / D);
            ch = nearest(H / D);
            cw = nearest(W);
            if (s.showGroup) cw = cw - G - p;
        } else {
            cw = nearest(W / D);
            p = nearest(0.05 * W / D);
            ch = nearest(H);
            if (s.showGroup) ch = ch - G - p;
        }
    }
    data.cellHeight_ = ch;
    double width = 0, height = 0;
    if (vertical) {
        width = s.showGroup ? G + cw + p : cw;
        height = n > 0 ? double(n) * ch + double(n - 1) * p : 0;
    } else {
        width = n > 0 ? double(n) * cw + double(n - 1) * p : 0;
        height = s.showGroup ? G + ch + p : ch;
    }
    auto side = [](double v) { return v < 0 || !std::isfinite(v) ? 0 : int(std::min(v, double(maximumSide) + 1)); };
    data.width_ = side(width);
    data.height_ = side(height);

    const double t = s.showGroup ? G : 0;
    double o = 0;
    for (const auto& item : s.items) {
        DataGroup group;
        group.isBlank = item.isBlank;
        group.name = item.name;
        if (item.slots) {
            const double k = double(item.slots->size());
            const double L = vertical ? k * (ch + p) - p : k * (cw + p) - p;
            double x = 0, y = 0;
            if (vertical && position == P::leading) {
                group.headerRect = QRectF(0, o, t, L);
                x = s.showGroup ? t + p : 0;
                y = o;
            } else if (vertical) {
                group.headerRect = QRectF(cw + p, o, t, L);
                y = o;
            } else if (position == P::top) {
                group.headerRect = QRectF(o, 0, L, t);
                x = o;
                y = s.showGroup ? t + p : 0;
            } else {
                group.headerRect = QRectF(o, ch + p, L, t);
                x = o;
            }
            group.headerRect = group.headerRect.normalized();
            for (const auto& slot : *item.slots) {
                DataSlot cell;
                if (slot.light != INT64_MIN) cell.light = slot.light - 1;
                cell.name = slot.name;
                cell.red = slot.color.red;
                cell.green = slot.color.green;
                cell.blue = slot.color.blue;
                cell.rect = QRectF(x, y, cw, ch);
                double d = nearest(0.5 * std::min(cw, ch));
                if (std::fmod(cw - d, 2.0) != 0) d += 1;
                const double top = s.showName ? cell.rect.top() + nearest(ch / 10)
                                              : std::floor(cell.rect.center().y() - d / 2);
                cell.lightRect = QRectF(cell.rect.center().x() - d / 2, top, d, d);
                if (cell.light) group.lightIndexRects[*cell.light].push_back({cell.lightRect, cell.red, cell.green, cell.blue});
                if (vertical) y = cell.rect.bottom() + p;
                else x = cell.rect.right() + p;
                group.slots.push_back(std::move(cell));
            }
        } else if (item.isBlank) {
            const double e = s.showGroup ? p + G : 0;
            group.headerRect = vertical ? QRectF(0, o, cw + e, ch) : QRectF(o, 0, cw, ch + e);
        }
        for (const auto& [light, entries] : group.lightIndexRects) {
            auto& list = data.lightIndexRects_[light];
            list.insert(list.end(), entries.begin(), entries.end());
        }
        if (item.slots || item.isBlank) o = (vertical ? group.headerRect.bottom() : group.headerRect.right()) + p;
        else o = p;
        data.groups_.push_back(std::move(group));
    }
    return data;
}

void CueLightWidgetData::drawLight(QPainter& painter, const LightEntry& entry, double level, bool clear) const {
    if (clear) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(entry.rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(entry.rect, look_.slotBackgroundColor);
    }
    // Opacity follows the level; outside data may send anything.
    if (!std::isfinite(level)) return;
    const double alpha = std::clamp(level, 0.0, 1.0);
    if (alpha <= 0) return;
    QColor color = QColor::fromRgbF(float(std::clamp(entry.red, 0.0, 1.0)), float(std::clamp(entry.green, 0.0, 1.0)),
                                    float(std::clamp(entry.blue, 0.0, 1.0)), float(alpha));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(entry.rect);
}

void CueLightWidgetData::drawLights(QImage& image, const CueLightChanges& lightStates, bool clear) const {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [light, level] : lightStates) {
        const auto found = lightIndexRects_.find(light);
        if (found == lightIndexRects_.end()) continue;
        for (const auto& entry : found->second) drawLight(painter, entry, level, clear);
    }
}

void CueLightWidgetData::drawBase(QImage& image) const {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool vertical = look_.orientation == O::vertical;
    const P position = effectivePosition(look_.orientation, look_.groupPosition);
    for (const auto& group : groups_) {
        painter.fillRect(group.headerRect, group.isBlank ? look_.blankBackgroundColor : look_.groupBackgroundColor);
        if (look_.showGroup && !group.isBlank && !group.name.isEmpty()) {
            const QSizeF size = naturalSize(look_.groupFont, group.name);
            const QPointF centre = group.headerRect.center();
            painter.save();
            painter.translate(centre);
            if (vertical) painter.rotate(position == P::leading ? -90 : 90);
            painter.setFont(look_.groupFont);
            painter.setPen(look_.groupTextColor);
            painter.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                             Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, group.name);
            painter.restore();
        }
        for (const auto& cell : group.slots) {
            painter.fillRect(cell.rect, look_.slotBackgroundColor);
            if (!look_.showName || cell.name.isEmpty()) continue;
            const QSizeF size = naturalSize(look_.slotFont, cell.name);
            const QRectF at(cell.rect.center().x() - size.width() / 2,
                            cell.rect.bottom() - size.height() - nearest(cellHeight_ / 20), size.width(), size.height());
            painter.setFont(look_.slotFont);
            painter.setPen(look_.slotTextColor);
            painter.drawText(at, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, cell.name);
        }
    }
}

void CueLightWidgetData::draw(const CueLightChanges& lightStates, std::optional<QImage>& image,
                              std::optional<QImage>& cachedImage, bool redraw) const {
    if (width_ < 1 || height_ < 1 || width_ > maximumSide || height_ > maximumSide) return;
    // A layout of another size cannot be drawn over the last bitmap.
    const bool resized = cachedImage && cachedImage->size() != QSize(width_, height_);
    if (redraw || !image || resized) {
        QImage surface = makeSurface(width_, height_);
        if (surface.isNull()) return;
        drawBase(surface);
        drawLights(surface, lightStates, false);
        cachedImage = surface;
        image = std::move(surface);
        return;
    }
    if (!cachedImage) return;
    QImage surface = cachedImage->copy();
    if (surface.isNull()) return;
    drawLights(surface, lightStates, true);
    cachedImage = surface;
    image = std::move(surface);
}

} // namespace kestrin
