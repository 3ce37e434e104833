#include "views/recording/ChangesInProgressInfo.h"

#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingViewModel.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <utility>

namespace kestrin {

ChangesInProgressInfo::ChangesInProgressInfo(RecordingViewModel& view, std::function<bool()> shown, QWidget* parent)
    : QLabel(LocalizedStringResource::plain("SETTINGS_RECORDING_CHANGES_IN_PROGRESS_INFO").resolved(), parent),
      view_(view), shown_(std::move(shown)) {
    setForegroundRole(QPalette::PlaceholderText);
    hide();
    fade_ = new QVariantAnimation(this);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        if (!shown_()) hide();
    });
    follow();
}

void ChangesInProgressInfo::setOpacity(double opacity) {
    opacity_ = opacity;
    // The section's own placeholder colour, let through as far as the text shows.
    QColor colour = parentWidget() ? parentWidget()->palette().color(QPalette::PlaceholderText)
                                   : palette().color(QPalette::PlaceholderText);
    colour.setAlphaF(colour.alphaF() * float(opacity));
    QPalette shown = palette();
    shown.setColor(QPalette::PlaceholderText, colour);
    setPalette(shown);
}

void ChangesInProgressInfo::follow() {
    const bool shown = shown_();
    fade_->stop();
    if (shown) show();
    const auto animation = view_.currentAnimation();
    if (!animation || animation->duration.count() <= 0) {
        setOpacity(shown ? 1 : 0);
        setVisible(shown);
        return;
    }
    fade_->setDuration(int(animation->duration.count()));
    QEasingCurve curve(QEasingCurve::Linear);
    if (animation->curve == ViewAnimation::Curve::easeIn) {
        // The standard ease-in, (0.42, 0) to (1, 1).
        curve = QEasingCurve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    }
    fade_->setEasingCurve(curve);
    fade_->setStartValue(opacity_);
    fade_->setEndValue(shown ? 1.0 : 0.0);
    fade_->start();
}

} // namespace kestrin
