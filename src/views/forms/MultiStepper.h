#pragma once

#include "views/forms/FormControl.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"

#include <cstdint>

namespace kestrin {

class MultiValueTextField;
class Stepper;

// A stepper over one number of every source: a click adds or subtracts one
// step from the first source's value, within the bounds, and writes the
// result into every source. A half whose step would leave the bounds is
// disabled. Hidden with no source. Main thread.
class MultiStepperView : public FormControl {
    Q_OBJECT
public:
    MultiStepperView(const QString& title, MultiBinding<std::int64_t> value, std::int64_t minimum,
                     std::int64_t maximum, std::int64_t step = 1, QWidget* parent = nullptr);

    void refresh() override;
    Stepper* stepper() const { return stepper_; }

private:
    void stepBy(std::int64_t delta);

    MultiBinding<std::int64_t> value_;
    std::int64_t minimum_;
    std::int64_t maximum_;
    std::int64_t step_;
    Stepper* stepper_;
};

// The labelled row for a number of every source: the title, marked while the
// values differ, beside a narrow number field and a stepper over the same
// sources. With no source it is the label alone. Main thread.
class MultiStepperRow : public FormRow {
    Q_OBJECT
public:
    MultiStepperRow(const QString& title, const QString& prompt, std::optional<KeyboardHint> keyboardHint,
                    MultiBinding<std::int64_t> value, std::int64_t minimum, std::int64_t maximum,
                    const IntegerFormatter& formatter, std::int64_t step = 1, QWidget* parent = nullptr);

    void refresh() override;
    MultiValueTextField* field() const { return field_; }
    MultiStepperView* stepper() const { return stepper_; }

private:
    QString title_;
    MultiBinding<std::int64_t> value_;
    MultiValueTextField* field_;
    MultiStepperView* stepper_;
};

} // namespace kestrin
