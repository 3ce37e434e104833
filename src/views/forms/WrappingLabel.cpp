#include "views/forms/WrappingLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kestrin {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingLabel::flags() const {
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    return int(horizontal | (alignment() & Qt::AlignVertical_Mask)) | Qt::TextWrapAnywhere;
}

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(text()) + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    // A few characters at least; the rest goes on over more lines, whose
    // height the layout asks for at the width it gives.
    const QSize one = sizeHint();
    return {std::min(one.width(), fontMetrics().averageCharWidth() * 4), one.height()};
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    const int lines = text().isEmpty() ? fontMetrics().height()
                                       : fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20), flags(), text()).height();
    return lines + margins.top() + margins.bottom();
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), flags(), text());
}

} // namespace kestrin
