#pragma once

#include "models/network/ConnectionFields.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;

namespace kestrin {

class MultiTextField;
class MultiValueTextField;
class SwitchButton;

// The rows a form is drawn from, each bound to one value. A row shows the
// value afresh in refresh() and writes only the operator's own edit, so
// showing a value never writes it back. Main thread.

// A switch, at the trailing edge or where the content column starts; only
// a click writes. The caption under the row, when given one, says what the
// value shown means.
class ToggleFieldRow : public CaptionedRow {
    Q_OBJECT
public:
    using Caption = std::function<std::optional<LocalizedStringResource>(bool on)>;
    enum class Placement { trailing, leading };
    ToggleFieldRow(const QString& label, Binding<bool> value, Caption caption = {},
                   Placement placement = Placement::trailing, QWidget* parent = nullptr);
    void refresh() override;
    SwitchButton* toggle() const { return toggle_; }

private:
    Binding<bool> value_;
    Caption caption_;
    SwitchButton* toggle_;
};

// A check box that carries its own label (the form's default toggle), its
// mark in the accent colour where tinted; it stands at the leading edge
// with no row label beside it, and only a click writes. The caption under
// it, when given one, says what the value shown means.
class CheckBoxFieldRow : public CaptionedRow {
    Q_OBJECT
public:
    CheckBoxFieldRow(const QString& label, Binding<bool> value, ToggleFieldRow::Caption caption = {},
                     bool tinted = true, QWidget* parent = nullptr);
    void refresh() override;
    QCheckBox* toggle() const { return box_; }

private:
    Binding<bool> value_;
    ToggleFieldRow::Caption caption_;
    QCheckBox* box_;
};

// A switch's caption as a form names it: the text of its caption key for the
// value shown; none where the form has no caption.
ToggleFieldRow::Caption captionOf(const FieldForm& form);

// A whole number through a formatter. A refused text writes nothing and
// says nothing: the stored number shows again.
class NumberFieldRow : public FormRow {
    Q_OBJECT
public:
    NumberFieldRow(const QString& label, Binding<std::int64_t> value, const IntegerFormatter& formatter,
                   const QString& prompt, QWidget* parent = nullptr);
    void refresh() override;
    MultiValueTextField* field() const { return field_; }

private:
    MultiValueTextField* field_;
};

// A line of text; every keystroke the validator accepts is written, a
// refused one says why beside the field.
class TextFieldRow : public FormRow {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<LocalizedStringResource>(const QString&)>;
    TextFieldRow(const QString& label, Binding<QString> value, std::optional<QString> prompt,
                 Validator validator = {}, QWidget* parent = nullptr);
    void refresh() override;
    MultiTextField* field() const { return field_; }

private:
    MultiTextField* field_;
};

// A picker of fixed entries, with an optional view after it; only a choice
// the operator makes writes. A value no entry has selects none.
class ChoiceFieldRow : public FormRow {
    Q_OBJECT
public:
    ChoiceFieldRow(const QString& label, Binding<std::int64_t> value, const std::vector<FieldChoice>& choices,
                   QWidget* trailing = nullptr, QWidget* parent = nullptr);
    void refresh() override;
    QComboBox* picker() const { return picker_; }

private:
    Binding<std::int64_t> value_;
    QComboBox* picker_;
};

} // namespace kestrin
