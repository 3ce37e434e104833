#include "views/forms/MultiStepper.h"

#include "views/forms/FormRowLayout.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrin {

MultiStepperView::MultiStepperView(const QString& title, MultiBinding<std::int64_t> value, std::int64_t minimum,
                                   std::int64_t maximum, std::int64_t step, QWidget* parent)
    : FormControl(1.0, parent), value_(std::move(value)), minimum_(minimum), maximum_(std::max(minimum, maximum)),
      step_(step), stepper_(new Stepper(this)) {
    stepper_->setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stepper_);
    connect(stepper_, &Stepper::incremented, this, [this] { stepBy(step_); });
    connect(stepper_, &Stepper::decremented, this, [this] { stepBy(-step_); });
    refresh();
}

void MultiStepperView::refresh() {
    const auto first = value_.first();
    stepper_->setVisible(first.has_value());
    if (!first) return;
    stepper_->setCanIncrement(steppedValue(*first, step_, minimum_, maximum_) != *first);
    stepper_->setCanDecrement(steppedValue(*first, -step_, minimum_, maximum_) != *first);
}

void MultiStepperView::stepBy(std::int64_t delta) {
    const auto first = value_.first();
    if (!first) return;
    const auto next = steppedValue(*first, delta, minimum_, maximum_);
    if (next == *first) return;
    value_.setAll(next);
    refresh();
    Q_EMIT wrote();
}

MultiStepperRow::MultiStepperRow(const QString& title, const QString& prompt, std::optional<KeyboardHint>,
                                 MultiBinding<std::int64_t> value, std::int64_t minimum, std::int64_t maximum,
                                 const IntegerFormatter& formatter, std::int64_t step, QWidget* parent)
    : FormRow(title, parent), title_(title), value_(value),
      field_(new MultiValueTextField(title, value, formatter, prompt)),
      stepper_(new MultiStepperView(QString(), value, minimum, maximum, step)) {
    field_->lineEdit()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field_->lineEdit()->setFixedWidth(70);
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 0, Qt::AlignVCenter);
    layout->addWidget(stepper_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    setContent(content);
    // Either control's edit shows in the other and in the label.
    connect(field_, &FormControl::wrote, this, &MultiStepperRow::refresh);
    connect(stepper_, &FormControl::wrote, this, &MultiStepperRow::refresh);
    refresh();
}

void MultiStepperRow::refresh() {
    setLabelText(labelMarkingMixed(title_, value_));
    field_->refresh();
    stepper_->refresh();
}

} // namespace kestrin
