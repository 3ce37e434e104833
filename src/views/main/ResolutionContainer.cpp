#include "views/main/ResolutionContainer.h"

#include <QLinearGradient>
#include <QPainter>

namespace kestrin::ResolutionContainer {

QColor accentColor() { return QColor(0x2f, 0x80, 0xed); }
QColor contrastAccentColor() { return QColor(0x17, 0x2a, 0x4a); }

QRectF frame(const QRectF& offered, const std::optional<Resolution>& resolution, CompositionViewMode mode) {
    if (!resolution || !(resolution->size().height() > 0) || !(resolution->size().width() > 0)) return offered;
    const QSizeF ratio = resolution->size();
    const QSizeF size =
        ratio.scaled(offered.size(), mode == CompositionViewMode::edit ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return {offered.center().x() - size.width() / 2, offered.center().y() - size.height() / 2, size.width(),
            size.height()};
}

void paintBackground(QPainter& painter, const QRectF& rect, bool gradientBackground) {
    if (!gradientBackground) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, contrastAccentColor());
    gradient.setColorAt(1, accentColor());
    painter.fillRect(rect, gradient);
}

QString resolutionText(const Resolution& resolution) {
    return QString::number(resolution.width()) + QStringLiteral(" x ") + QString::number(resolution.height());
}

} // namespace kestrin::ResolutionContainer
