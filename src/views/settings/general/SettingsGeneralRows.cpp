/*
 * Provides a labelled settings row whose caption turns red when its value is invalid, and a spin
 * box that shows whole numbers with leading zeros. The row recolours its caption when validity
 * flips. The spin box blocks its own signals while it is loaded or re-padded, so listeners hear of
 * the operator's edits but not of those two calls.
 */
#include "views/settings/general/SettingsGeneralRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin::settingsgeneral {

TitledRow::TitledRow(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto* line = new QHBoxLayout;
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(140);
    title_->setBuddy(content);
    line->addWidget(title_);
    line->addWidget(content, 1);
    layout->addLayout(line);
    caption_ = new QLabel(this);
    caption_->setObjectName("rowCaption");
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    QFont font = caption_->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption_->setFont(font);
    caption_->hide();
    layout->addWidget(caption_);
    paintCaption();
}

void TitledRow::setCaption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

void TitledRow::setValid(bool valid) {
    if (valid_ == valid) return;
    valid_ = valid;
    paintCaption();
}

void TitledRow::paintCaption() {
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText, valid_ ? this->palette().color(QPalette::PlaceholderText) : QColor(Qt::red));
    caption_->setPalette(palette);
}

PaddedStepper::PaddedStepper(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setSingleStep(1);
    // A half-typed number is not a value yet.
    setKeyboardTracking(false);
}

void PaddedStepper::setMinimumDigits(int digits) {
    digits = std::clamp(digits, 1, 10);
    // A number being typed is left alone unless its padding changes.
    if (digits == digits_) return;
    digits_ = digits;
    const QSignalBlocker quiet(this);
    // Redraws the text with the new padding.
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
}

// An equal value returns early, which leaves half-typed text in the field as it is. A value
// outside the range is clamped by setValue, and no signal reports that.
void PaddedStepper::load(int value) {
    if (value == this->value()) return;
    const QSignalBlocker quiet(this);
    setValue(value);
}

// The digit count is a minimum width, so nothing is cut off: with 3 digits, 7 shows as 007 and
// 1234 stays 1234.
QString PaddedStepper::textFromValue(int value) const {
    return QStringLiteral("%1").arg(value, digits_, 10, QLatin1Char('0'));
}

} // namespace kestrin::settingsgeneral
