#include "views/main/StatusBannerArea.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace kestrin {

StatusBannerArea::StatusBannerArea(QWidget* parent)
    : QWidget(parent), banner_(new QLabel(this)), motion_(new Motion(this)) {
    setObjectName("statusBannerArea");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    banner_->setObjectName("statusBanner");
    // The message may carry names from outside.
    banner_->setTextFormat(Qt::PlainText);
    // Red behind the text, which keeps the primary colour.
    banner_->setStyleSheet(QStringLiteral("QLabel { background: #d0302a; border-radius: 4px; padding: %1px; }")
                               .arg(bannerPadding));
    banner_->hide();
    motion_->setObjectName("statusBannerMotion");
    motion_->jump({1});
    motion_->onStep([this] {
        place();
        // Gone once it has left through the top edge.
        if (!shown_ && motion_->value().front() >= 1) banner_->hide();
    });
}

void StatusBannerArea::setMessage(const std::optional<QString>& message, std::optional<MotionCurve> motion) {
    if (message) banner_->setText(*message);
    const bool show = message.has_value();
    if (show == shown_) {
        place();
        return;
    }
    shown_ = show;
    if (show) banner_->show();
    const std::vector<double> target{show ? 0.0 : 1.0};
    if (motion) motion_->follow(target, *motion);
    else motion_->jump(target);
    place();
}

QRect StatusBannerArea::restingGeometry() const {
    const int left = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
    const int top = style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, this);
    const int right = style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, this);
    const QSize hint = banner_->sizeHint();
    const int width = std::min(hint.width(), std::max(0, this->width() - left - right));
    const int x = left + (this->width() - left - right - width) / 2;
    return {x, top, width, hint.height()};
}

void StatusBannerArea::resizeEvent(QResizeEvent*) { place(); }

void StatusBannerArea::place() {
    const QRect rest = restingGeometry();
    // From its resting place up to where its bottom meets the top edge.
    const double away = motion_->value().empty() ? 0 : motion_->value().front();
    const int y = int(std::lround(rest.top() + away * (-rest.height() - rest.top())));
    banner_->setGeometry(rest.translated(0, y - rest.top()));
}

} // namespace kestrin
