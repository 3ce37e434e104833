#include "views/common/TabularDigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kestrin {

TabularDigitsLabel::TabularDigitsLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cells() const {
    return TabularDigits::cells(text(), font(), layoutDirection());
}

qreal TabularDigitsLabel::lineWidth() const { return TabularDigits::width(cells()); }

QSize TabularDigitsLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QFontMetricsF metrics(font());
    return {int(std::ceil(lineWidth())) + margins.left() + margins.right(),
            int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize TabularDigitsLabel::minimumSizeHint() const { return sizeHint().expandedTo(minimumSize()); }

void TabularDigitsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    TabularDigits::draw(painter, contentsRect(), (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text(),
                        layoutDirection());
}

} // namespace kestrin
