#include "views/onboarding/OnboardingStyles.h"

#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/main/ResolutionContainer.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace kestrin {

namespace OnboardingStyle {

namespace {

// The subheadline of the body font the label inherits, however often the
// style is applied to it.
QFont subheadline(QLabel& label) {
    label.setFont(QFont());
    return TextStyle::font(TextStyle::Style::subheadline, label.font());
}

} // namespace

void applyTitle(QLabel& label) {
    QFont font = subheadline(label);
    font.setWeight(QFont::DemiBold);
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
}

QColor secondaryColor(const QWidget& widget) {
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QColor errorColor() { return QColor(0xd7, 0x26, 0x1e); }

void applySubtitle(QLabel& label, bool error) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, error ? errorColor() : secondaryColor(label));
    label.setPalette(palette);
    label.setFont(subheadline(label));
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label.setTextFormat(Qt::PlainText);
}

QPixmap symbol(const QString& name, const QColor& tint, QSize size) {
    // As every other screen draws the symbol.
    return ConnectionStatusStyle::symbol(name.toStdString(), tint, size);
}

} // namespace OnboardingStyle

OnboardingIcon::OnboardingIcon(const QString& symbolName, bool value, QWidget* parent, QColor tint)
    : QWidget(parent), symbolName_(symbolName), tint_(tint.isValid() ? tint : ResolutionContainer::accentColor()), value_(value) {
    setFixedSize(32, 32);
    bounce_ = new QVariantAnimation(this);
    bounce_->setDuration(350);
    // Down and back: the offset peaks halfway.
    bounce_->setStartValue(0.0);
    bounce_->setKeyValueAt(0.4, 5.0);
    bounce_->setEndValue(0.0);
    bounce_->setEasingCurve(QEasingCurve::OutQuad);
    connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& offset) {
        offset_ = offset.toDouble();
        update();
    });
}

void OnboardingIcon::setValue(bool value, bool animated) {
    if (value == value_) return;
    value_ = value;
    if (!animated) return;
    ++bounces_;
    bounce_->stop();
    bounce_->start();
}

void OnboardingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = OnboardingStyle::symbol(symbolName_, tint_, QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    painter.drawPixmap(QPointF(0, offset_), pixmap);
}

} // namespace kestrin
