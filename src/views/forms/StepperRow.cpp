#include "views/forms/StepperRow.h"

#include "views/forms/FormRowLayout.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrin {

StepperRow::StepperRow(const QString& title, const QString& prompt, Binding<std::int64_t> value,
                       std::int64_t minimum, std::int64_t maximum, const IntegerFormatter& formatter,
                       Options options, QWidget* parent)
    : CaptionedRow(title, options.caption, options.isValid, nullptr, parent),
      fieldValue_(options.textFieldValue.value_or(value)), toggleValue_(options.toggleValue),
      field_(new MultiValueTextField(title, MultiBinding<std::int64_t>::single(fieldValue_), formatter, prompt)),
      stepper_(new MultiStepperView(title, MultiBinding<std::int64_t>::single(value), minimum, maximum,
                                    options.step)) {
    field_->lineEdit()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field_->lineEdit()->setFixedWidth(options.fieldWidth);
    // A plain number field: while switched off it has the toolkit's disabled
    // look alone, like the stepper beside it.
    field_->setDisabledOpacity(1.0);
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 0, Qt::AlignVCenter);
    layout->addWidget(stepper_, 0, Qt::AlignVCenter);
    if (toggleValue_) {
        toggle_ = new SwitchButton(content);
        toggle_->setObjectName(QStringLiteral("toggle"));
        toggle_->setAccessibleName(title);
        layout->addWidget(toggle_, 0, Qt::AlignVCenter);
        // Only a click writes; showing the stored state is no edit.
        connect(toggle_, &SwitchButton::clicked, this, [this](bool on) {
            toggleValue_->set(on);
            refresh();
        });
    }
    layout->addStretch(1);
    setContent(content);
    connect(field_, &FormControl::wrote, this, &StepperRow::refresh);
    connect(stepper_, &FormControl::wrote, this, &StepperRow::refresh);
    refresh();
}

void StepperRow::setFormatter(const IntegerFormatter& formatter) {
    field_->setBinding(MultiBinding<std::int64_t>::single(fieldValue_), formatter);
}

void StepperRow::refresh() {
    const bool enabled = !toggleValue_ || toggleValue_->get();
    if (toggle_ && toggle_->isChecked() != enabled) toggle_->setChecked(enabled);
    field_->setEnabled(enabled);
    stepper_->setEnabled(enabled);
    field_->refresh();
    stepper_->refresh();
}

} // namespace kestrin
