#pragma once

#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"

#include <cstdint>
#include <optional>

namespace kestrin {

class MultiStepperView;
class MultiValueTextField;
class SwitchButton;

// What a StepperRow may have besides its number: a caption, a warning, a
// second binding for the field, a switch, a step.
struct StepperRowOptions {
    std::optional<LocalizedStringResource> caption;
    bool isValid = true;
    std::optional<KeyboardHint> keyboardHint;
    std::optional<Binding<std::int64_t>> textFieldValue;
    std::optional<Binding<bool>> toggleValue;
    std::int64_t step = 1;
    // The number field's fixed width.
    int fieldWidth = 70;
};

// The captioned row for one whole number of one object: a narrow number
// field, a stepper beside it and, when a toggle is given, a switch that
// enables the two. The field edits textFieldValue when given (the caller
// keeps the two consistent), else value; the stepper edits value within the
// range. Nothing is written until the operator edits. Main thread.
class StepperRow : public CaptionedRow {
    Q_OBJECT
public:
    using Options = StepperRowOptions;

    StepperRow(const QString& title, const QString& prompt, Binding<std::int64_t> value, std::int64_t minimum,
               std::int64_t maximum, const IntegerFormatter& formatter, Options options = {},
               QWidget* parent = nullptr);

    void refresh() override;
    // The field reads and parses through another formatter from now on (a
    // padding that follows another setting); an edit in progress stays.
    void setFormatter(const IntegerFormatter& formatter);
    MultiValueTextField* field() const { return field_; }
    MultiStepperView* stepper() const { return stepper_; }
    // None without a toggle.
    SwitchButton* toggle() const { return toggle_; }

private:
    Binding<std::int64_t> fieldValue_;
    std::optional<Binding<bool>> toggleValue_;
    MultiValueTextField* field_;
    MultiStepperView* stepper_;
    SwitchButton* toggle_ = nullptr;
};

} // namespace kestrin
