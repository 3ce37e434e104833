#include "views/settings/SettingsBadge.h"

#include "views/common/ConnectionStatusStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrin {

SettingsBadge::SettingsBadge(AppSymbol symbol, QColor badgeColor, qreal height, qreal cornerRadius, qreal padding,
                             QWidget* parent)
    : QWidget(parent), symbol_(symbol), badgeColor_(std::move(badgeColor)), height_(height),
      cornerRadius_(cornerRadius), padding_(padding) {
    setFixedSize(sizeHint());
}

QSize SettingsBadge::sizeHint() const {
    const int side = static_cast<int>(std::ceil(height_));
    return {side, side};
}

QPixmap SettingsBadge::render(AppSymbol symbol, const QColor& badgeColor, qreal height, qreal cornerRadius,
                              qreal padding, qreal devicePixelRatio) {
    const int side = static_cast<int>(std::ceil(height * devicePixelRatio));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, height, height);
    QPainterPath clip;
    clip.addRoundedRect(tile, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    // A gradient from a lighter to a darker shade of the one colour.
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, badgeColor.lighter(125));
    gradient.setColorAt(1, badgeColor.darker(115));
    painter.fillRect(tile, gradient);
    const QRectF box = tile.adjusted(padding, padding, -padding, -padding);
    if (box.width() > 0 && box.height() > 0) {
        const QSize pixels(static_cast<int>(std::floor(box.width() * devicePixelRatio)),
                           static_cast<int>(std::floor(box.height() * devicePixelRatio)));
        QPixmap glyph = ConnectionStatusStyle::symbol(symbol, Qt::white, pixels);
        glyph.setDevicePixelRatio(devicePixelRatio);
        // Fitted into the box, keeping its aspect ratio, centred.
        QSizeF fitted = QSizeF(glyph.size()) / devicePixelRatio;
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    }
    return pixmap;
}

void SettingsBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, render(symbol_, badgeColor_, height_, cornerRadius_, padding_, devicePixelRatioF()));
}

} // namespace kestrin
