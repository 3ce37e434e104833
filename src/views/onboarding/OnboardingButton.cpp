#include "views/onboarding/OnboardingButton.h"

#include "views/main/ResolutionContainer.h"
#include "views/onboarding/OnboardingStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kestrin {

OnboardingButton::OnboardingButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    bounce_ = new QVariantAnimation(this);
    bounce_->setDuration(300);
    bounce_->setStartValue(1.0);
    bounce_->setKeyValueAt(0.4, 1.25);
    bounce_->setEndValue(1.0);
    connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& scale) {
        scale_ = scale.toDouble();
        update();
    });
    setState(false, true, false);
}

std::optional<AppSymbol> OnboardingButton::symbolFor(bool canEdit, bool requestInProgress, bool hasPermission) {
    if (requestInProgress) return AppSymbol::onboardingPermissionProgress;
    if (canEdit) return std::nullopt;
    return hasPermission ? AppSymbol::onboardingPermissionGranted : AppSymbol::onboardingPermissionDenied;
}

void OnboardingButton::setState(bool hasPermission, bool canEdit, bool requestInProgress) {
    const bool requestChanged = requestInProgress != requestInProgress_;
    hasPermission_ = hasPermission;
    canEdit_ = canEdit;
    requestInProgress_ = requestInProgress;
    setEnabled(canEdit);
    if (requestChanged) {
        ++bounces_;
        bounce_->stop();
        bounce_->start();
    }
    update();
}

void OnboardingButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box, with one point to spare on its trailing side.
    const QRectF box(1, 1, 18, 18);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.15);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter.fillPath(path, fill);
    painter.setPen(QPen(ResolutionContainer::accentColor(), 2));
    painter.drawPath(path);
    if (const auto symbol = shownSymbol()) {
        const qreal ratio = devicePixelRatioF();
        const QRectF inner = QRectF(0, 0, 20, 20).adjusted(4, 4, -4, -4);
        const QSizeF size = inner.size() * scale_;
        QPixmap pixmap = OnboardingStyle::symbol(QString::fromLatin1(systemName(*symbol)),
                                                 palette().color(QPalette::Active, QPalette::WindowText), (size * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        painter.drawPixmap(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size),
                           pixmap, pixmap.rect());
    }
}

} // namespace kestrin
