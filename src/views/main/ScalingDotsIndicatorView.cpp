#include "views/main/ScalingDotsIndicatorView.h"

#include "foundation/LocalizedStringResource.h"
#include "views/main/ResolutionContainer.h"
#include "views/common/StyleMetrics.h"
#include "views/common/TextStyle.h"

#include <QEasingCurve>
#include <QPainter>

#include <cmath>

namespace kestrin {

namespace {
constexpr double halfPeriod = 0.5;
constexpr double high = 0.8;
constexpr double low = 0.3;
} // namespace

ScalingDotsIndicatorView::ScalingDotsIndicatorView(int inset, QWidget* parent) : QWidget(parent), inset_(inset) {
    tick_.setInterval(1000 / 30);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double ScalingDotsIndicatorView::diameter(double width, int inset, int count) {
    return count > 0 ? (width - (count - 1) * inset) / count : 0;
}

std::vector<double> ScalingDotsIndicatorView::dotCentres(double width, int inset, int count) {
    const double d = diameter(width, inset, count);
    std::vector<double> centres;
    for (int index = 0; index < count; ++index) centres.push_back(d / 2 + (inset + d) * index);
    return centres;
}

double ScalingDotsIndicatorView::dotScale(int index, int count, double seconds) {
    const double delay = count > 0 ? double(index) / count * halfPeriod : 0;
    if (seconds < delay) return high;
    const double phase = std::fmod(seconds - delay, 2 * halfPeriod);
    // Out and back: 0.8 -> 0.3 in the first half, back in the second.
    const double t = phase < halfPeriod ? phase / halfPeriod : 2 - phase / halfPeriod;
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
    return high + (low - high) * eased;
}

QFont ScalingDotsIndicatorView::labelFont() const { return TextStyle::font(TextStyle::Style::title2, font()); }

int ScalingDotsIndicatorView::labelWidth() const {
    return QFontMetrics(labelFont()).horizontalAdvance(localized("STARTUP_SPLASH_LOADING")) + 4;
}

double ScalingDotsIndicatorView::rowHeight() const {
    const int textHeight = QFontMetrics(labelFont()).height();
    return std::max(0, height() - textHeight - StyleMetrics::spacing(*this, Qt::Vertical));
}

QRectF ScalingDotsIndicatorView::labelBox() const {
    const int textHeight = QFontMetrics(labelFont()).height();
    return QRectF(0, height() - textHeight, width(), textHeight);
}

void ScalingDotsIndicatorView::showEvent(QShowEvent*) {
    shownFor_.start();
    tick_.start();
}

void ScalingDotsIndicatorView::hideEvent(QHideEvent*) {
    tick_.stop();
    shownFor_.invalidate();
}

void ScalingDotsIndicatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double rowHeight = this->rowHeight();
    // The dots span the row's own width, centred; the label may be wider.
    const double span = std::min<double>(width(), rowWidth);
    const double left = (width() - span) / 2;
    const double d = diameter(span, inset_);
    const auto centres = dotCentres(span, inset_);
    const double seconds = shownFor_.isValid() ? shownFor_.elapsed() / 1000.0 : -1;
    const QColor accent = ResolutionContainer::accentColor();
    for (int index = 0; index < count; ++index) {
        const double scale = seconds < 0 ? 0 : dotScale(index, count, seconds);
        const double r = d * scale / 2;
        painter.setOpacity(scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(left + centres[index], rowHeight / 2), r, r);
    }
    painter.setOpacity(1);
    painter.setFont(labelFont());
    painter.setPen(accent);
    painter.drawText(labelBox(), Qt::AlignCenter | Qt::TextDontClip,
                     localized("STARTUP_SPLASH_LOADING"));
}

} // namespace kestrin
