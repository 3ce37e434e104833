#include "views/main/CameraChangesView.h"

#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingViewModel.h"
#include "views/common/TextStyle.h"

#include <QEasingCurve>
#include <QPainter>

namespace kestrin {

namespace {
// The standard cubic curves: ease in (0.42, 0, 1, 1), ease out (0, 0, 0.58, 1).
QEasingCurve cubic(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}
} // namespace

CameraChangesView::CameraChangesView(RecordingViewModel* view, QWidget* parent)
    : QWidget(parent), view_(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_.setParent(this);
    fade_.setObjectName("coverFade");
    fade_.setDuration(fadeOutMs);
    fade_.setEasingCurve(cubic({0, 0}, {0.58, 1}));
    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    textFade_.setParent(this);
    textFade_.setObjectName("textFade");
    connect(&textFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        textOpacity_ = value.toDouble();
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
    // The text follows the change as it was published.
    textFade_.stop();
    const auto animation = view_ ? view_->currentAnimation() : std::nullopt;
    if (animation && animation->duration.count() > 0) {
        textFade_.setDuration(int(animation->duration.count()));
        textFade_.setEasingCurve(animation->curve == ViewAnimation::Curve::easeIn ? cubic({0.42, 0}, {1, 1})
                                                                                  : QEasingCurve(QEasingCurve::Linear));
        textFade_.setStartValue(textOpacity_);
        textFade_.setEndValue(running ? 1.0 : 0.0);
        textFade_.start();
    } else {
        textOpacity_ = running ? 1 : 0;
    }
    if (running) {
        // The cover shows at once, whatever the change's own motion.
        fade_.stop();
        opacity_ = 1;
    } else {
        fade_.start();
    }
    update();
}

QFont CameraChangesView::textFont() const { return TextStyle::font(TextStyle::Style::headline, font()); }

void CameraChangesView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0 && textOpacity_ <= 0) return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.fillRect(rect(), Qt::black);
    if (textOpacity_ <= 0) return;
    painter.setOpacity(textOpacity_);
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     localized("CAMERA_VIEW_COMMITTING_INFO"));
}

} // namespace kestrin
