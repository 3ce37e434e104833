#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetFormField.h"
#include "views/forms/FieldFormRows.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValue.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QAbstractButton;

namespace kestrin {

class MixedPicker;
class MixedCheckBox;
class MixedSwitch;
class MultiColorPicker;
class MultiValueTextField;

// The rows a widget form is drawn from, each over one value of every
// selected widget: the label is marked while the widgets differ, an edit
// goes into every widget and showing writes nothing. A row drawn only under
// a condition is present while every widget meets it and hidden otherwise.
// Main thread.

// Whether a row is drawn under its condition (none: always).
class FieldPresence {
public:
    void setPresence(std::function<bool()> present) { present_ = std::move(present); }
    // Present by the condition, also while hidden from view.
    bool isPresent() const { return !present_ || present_(); }

protected:
    // Hides the row while its condition fails; a row with none is left alone.
    void showPresence(QWidget& row) const {
        if (present_) row.setHidden(!present_());
    }

private:
    std::function<bool()> present_;
};

// A switch, or a check box tinted with the accent colour; its caption says
// what the shared value means (none while mixed).
class MultiToggleFieldRow : public CaptionedRow, public FieldPresence {
    Q_OBJECT
public:
    using Caption = std::function<std::optional<LocalizedStringResource>(bool on)>;
    MultiToggleFieldRow(const QString& label, MultiBinding<bool> value, Caption caption, QWidget* parent = nullptr);
    MultiToggleFieldRow(const QString& label, MultiBinding<bool> value, Caption caption, FieldToggleStyle style,
                        QWidget* parent = nullptr);
    void refresh() override;
    // The switch; none when drawn as a check box.
    MixedSwitch* toggle() const { return switch_; }
    // The check box; none when drawn as a switch.
    MixedCheckBox* checkBox() const { return checkBox_; }
    // Whichever of the two is drawn.
    QAbstractButton* control() const;

Q_SIGNALS:
    void wrote();

private:
    void write(bool on);

    QString label_;
    MultiBinding<bool> value_;
    Caption caption_;
    MixedSwitch* switch_ = nullptr;
    MixedCheckBox* checkBox_ = nullptr;
};

// A whole number through a formatter; a refused text says why beside it.
class MultiNumberFieldRow : public FormRow, public FieldPresence {
    Q_OBJECT
public:
    MultiNumberFieldRow(const QString& label, MultiBinding<std::int64_t> value, std::int64_t minimum,
                        std::int64_t maximum, const QString& prompt, QWidget* parent = nullptr);
    void refresh() override;
    MultiValueTextField* field() const { return field_; }

private:
    QString label_;
    MultiBinding<std::int64_t> value_;
    MultiValueTextField* field_;
};

// A whole number through a formatter beside a stepper of the same bounds.
class MultiStepperFieldRow : public MultiStepperRow, public FieldPresence {
    Q_OBJECT
public:
    MultiStepperFieldRow(const QString& label, MultiBinding<std::int64_t> value, std::int64_t minimum,
                         std::int64_t maximum, std::int64_t step, const QString& prompt, QWidget* parent = nullptr);
    void refresh() override;
};

// A colour well with opacity; the well's own title is not shown, the row's
// label says what it is.
class MultiColorFieldRow : public FormRow, public FieldPresence {
    Q_OBJECT
public:
    MultiColorFieldRow(const QString& label, MultiBinding<StoredColor> value, QWidget* parent = nullptr);
    void refresh() override;
    MultiColorPicker* picker() const { return picker_; }

Q_SIGNALS:
    void wrote();

private:
    QString label_;
    MultiBinding<StoredColor> value_;
    MultiColorPicker* picker_;
};

// A picker of fixed entries; the mixed placeholder while the widgets differ.
class MultiChoiceFieldRow : public FormRow, public FieldPresence {
    Q_OBJECT
public:
    MultiChoiceFieldRow(const QString& label, MultiBinding<std::int64_t> value, std::vector<FieldChoice> choices,
                        QWidget* parent = nullptr);
    void refresh() override;
    MixedPicker* picker() const { return picker_; }

Q_SIGNALS:
    void wrote();

private:
    QString label_;
    MultiBinding<std::int64_t> value_;
    std::vector<FieldChoice> choices_;
    MixedPicker* picker_;
};

// A line of text; every keystroke goes into every widget.
class MultiTextFieldRow : public FormLabeledMultiTextView, public FieldPresence {
    Q_OBJECT
public:
    MultiTextFieldRow(const QString& label, MultiBinding<QString> value, const QString& prompt, bool numeric,
                      QWidget* parent = nullptr);
    void refresh() override;
};

// The standard rows of the selected widgets, drawn from the fields their
// kind describes by the one field renderer over every selected widget: the label from the field's key, the control its kind
// names, the range or entries it takes. The rows follow the widgets'
// change signals; edited reaches the caller after each operator's edit,
// once every row shows the new values. Main thread.
class WidgetForm {
public:
    WidgetForm(WidgetSelection widgets, std::vector<WidgetFormField> fields);

    // Every field's row, in the described order; owned by whoever places them.
    // context keeps the connections (none: each row its own); changed runs
    // on a change made elsewhere (none: the row redraws itself).
    std::vector<FormRow*> draw(QObject* context, std::function<void()> edited, std::function<void()> changed);
    // The row drawn for the field under key; null before draw or for no such field.
    FormRow* row(std::string_view key) const;
    const std::vector<WidgetFormField>& fields() const { return fields_; }

private:
    DrawnFieldRow drawOne(const WidgetFormField& field);
    FieldBinding bind(const WidgetFormField& field) const;
    std::function<bool()> presence(const WidgetFormField& field) const;

    WidgetSelection widgets_;
    std::vector<WidgetFormField> fields_;
    std::vector<FormRow*> rows_;
};

} // namespace kestrin
