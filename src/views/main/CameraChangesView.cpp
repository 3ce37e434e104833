#include "views/main/CameraChangesView.h"

#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingViewModel.h"
#include "views/common/TextStyle.h"

#include <QPainter>

namespace kestrin {

CameraChangesView::CameraChangesView(RecordingViewModel* view, QWidget* parent)
    : QWidget(parent), view_(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_.setDuration(fadeOutMs);
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    if (view_) {
        connect(view_, &RecordingViewModel::videoChangesInProgressChanged, this, &CameraChangesView::refresh);
        connect(view_, &RecordingViewModel::audioChangesInProgressChanged, this, &CameraChangesView::refresh);
    }
    refresh();
}

void CameraChangesView::refresh() {
    const bool running = view_ && (view_->videoChangesInProgress() || view_->audioChangesInProgress());
    if (running == inProgress_) return;
    inProgress_ = running;
    if (running) {
        // The cover shows at once.
        fade_.stop();
        opacity_ = 1;
    } else {
        fade_.start();
    }
    update();
}

QFont CameraChangesView::textFont() const { return TextStyle::font(TextStyle::Style::headline, font()); }

void CameraChangesView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0 && !inProgress_) return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.fillRect(rect(), Qt::black);
    if (!inProgress_) return;
    painter.setOpacity(1);
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     localized("CAMERA_VIEW_COMMITTING_INFO"));
}

} // namespace kestrin
