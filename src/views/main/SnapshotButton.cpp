#include "views/main/SnapshotButton.h"

#include "foundation/LocalizedStringResource.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

namespace kestrin {

namespace {
constexpr int overlaySide = 60;
constexpr int previewInset = 4;
} // namespace

SnapshotButton::SnapshotButton(TakeSnapshot takeSnapshot, Style style, QWidget* parent)
    : QPushButton(parent), takeSnapshot_(std::move(takeSnapshot)), style_(style) {
    const bool titled = style_ == Style::toolbar || style_ == Style::menu;
    const char* key = style_ == Style::menu ? "COMMANDS_MENU_RECORDING_SNAPSHOT_BUTTON_TITLE"
                                            : "COMMON_RECORDING_SNAPSHOT_BUTTON_TITLE";
    if (titled) setText(localized(key));
    setAccessibleName(localized(key));
    if (style_ == Style::overlay) {
        QFont f = font();
        f.setPixelSize(24);
        setFont(f);
    }
    // Synchronous: the snapshot is taken before the click returns.
    connect(this, &QPushButton::clicked, this, [this] { RecordControls::takeSnapshot(takeSnapshot_); });
}

QSize SnapshotButton::sizeHint() const {
    const int glyph = QFontMetrics(font()).height();
    switch (style_) {
    case Style::overlay: return {overlaySide, overlaySide};
    case Style::preview: return {glyph + 4 * previewInset, glyph + 4 * previewInset};
    case Style::toolbar:
    case Style::menu: break;
    }
    return {8 + glyph + 6 + QFontMetrics(font()).horizontalAdvance(text()) + 8, glyph + 10};
}

bool SnapshotButton::hitButton(const QPoint& pos) const {
    if (style_ != Style::overlay && style_ != Style::preview) return QPushButton::hitButton(pos);
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const qreal r = std::min(width(), height()) / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void SnapshotButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const AppSymbol symbol = style_ == Style::menu ? AppSymbol::recordingMenuButtonSnapshot : AppSymbol::recordingSnapshot;
    if (style_ == Style::overlay) {
        RecordControls::drawSymbol(painter, symbol, QRectF(rect()).adjusted(12, 12, -12, -12), Qt::white);
        return;
    }
    if (style_ == Style::preview) {
        RecordControls::drawSymbol(painter, symbol,
                                   QRectF(rect()).adjusted(2 * previewInset, 2 * previewInset, -2 * previewInset,
                                                           -2 * previewInset),
                                   palette().color(QPalette::WindowText));
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    QWidget::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const int glyph = QFontMetrics(font()).height();
    RecordControls::drawSymbol(painter, symbol, QRectF(8, (height() - glyph) / 2.0, glyph, glyph).adjusted(1, 1, -1, -1),
                               palette().color(QPalette::ButtonText));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(8 + glyph + 6, 0, width() - (8 + glyph + 6), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace kestrin
