#include "views/common/SymbolButton.h"

#include "views/common/StyleMetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace kestrin {

namespace {

constexpr int overlaySide = 60;
constexpr int overlayFontSize = 24;
constexpr int overlayInset = 12;
constexpr int previewInset = 4;
// The toolbar row: margin, symbol, the style's default spacing, title, margin.
constexpr int toolbarMargin = 8;
constexpr qreal disabledOpacity = 0.4;

bool isRound(SymbolButton::Shape shape) {
    return shape == SymbolButton::Shape::overlay || shape == SymbolButton::Shape::preview;
}

} // namespace

SymbolButton::SymbolButton(Shape shape, QWidget* parent) : QPushButton(parent), shape_(shape) {
    if (shape_ == Shape::overlay) {
        QFont f = font();
        f.setPixelSize(overlayFontSize);
        setFont(f);
    }
}

QSize SymbolButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int glyph = metrics.height();
    switch (shape_) {
    case Shape::hidden: return {0, 0};
    case Shape::overlay: return {overlaySide, overlaySide};
    case Shape::preview: return {glyph + 4 * previewInset, glyph + 4 * previewInset};
    case Shape::toolbar: break;
    }
    const int titleWidth = std::max(titleMinimumWidth(), metrics.horizontalAdvance(title()));
    return {toolbarMargin + glyph + StyleMetrics::spacing(*this, Qt::Horizontal) + titleWidth + toolbarMargin,
            glyph + 10};
}

bool SymbolButton::hitButton(const QPoint& pos) const {
    if (!isRound(shape_)) return QPushButton::hitButton(pos);
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const qreal r = std::min(width(), height()) / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void SymbolButton::paintEvent(QPaintEvent*) {
    if (shape_ == Shape::hidden) return;
    QPainter painter(this);
    const qreal opacity = isEnabled() ? 1.0 : disabledOpacity;
    switch (shape_) {
    case Shape::overlay:
        painter.setOpacity(opacity);
        drawSymbol(painter, QRectF(rect()).adjusted(overlayInset, overlayInset, -overlayInset, -overlayInset), Qt::white);
        return;
    case Shape::preview:
        painter.setOpacity(opacity);
        drawSymbol(painter,
                   QRectF(rect()).adjusted(2 * previewInset, 2 * previewInset, -2 * previewInset, -2 * previewInset),
                   palette().color(QPalette::WindowText));
        return;
    case Shape::toolbar:
    case Shape::hidden: break;
    }
    // The platform's button panel (it draws its own disabled look), then
    // symbol and title in a row.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    QWidget::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    painter.setOpacity(opacity);
    const int glyph = QFontMetrics(font()).height();
    const QRectF symbolBox(toolbarMargin, (height() - glyph) / 2.0, glyph, glyph);
    drawSymbol(painter, symbolBox.adjusted(1, 1, -1, -1), palette().color(QPalette::ButtonText));
    const int titleLeft = toolbarMargin + glyph + StyleMetrics::spacing(*this, Qt::Horizontal);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(titleLeft, 0, width() - titleLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

} // namespace kestrin
