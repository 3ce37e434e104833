#include "views/main/ConnectionStatusPill.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin {

ConnectionStatusPill::ConnectionStatusPill(QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ConnectionStatusPill::setColors(std::vector<QColor> colors) {
    if (colors == colors_) return;
    colors_ = std::move(colors);
    update();
}

void ConnectionStatusPill::paintEvent(QPaintEvent*) {
    if (colors_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.width() / 2, bounds.width() / 2);
    painter.setClipPath(capsule);
    const auto count = static_cast<double>(colors_.size());
    const double part = (bounds.height() - gap * (count - 1)) / count;
    double top = 0;
    for (const auto& colour : colors_) {
        painter.fillRect(QRectF(0, top, bounds.width(), part), colour);
        top += part + gap;
    }
}

} // namespace kestrin
