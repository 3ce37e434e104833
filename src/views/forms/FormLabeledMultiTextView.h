#pragma once

#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <optional>

namespace kestrin {

class MultiTextEditor;
class MultiTextField;

// What kind of on-screen keyboard a text suits; carried by the rows and read
// by no control on a desktop.
enum class KeyboardHint {
    defaultHint,
    asciiCapable,
    numbersAndPunctuation,
    URL,
    numberPad,
    phonePad,
    namePhonePad,
    emailAddress,
    decimalPad,
    twitter,
    webSearch,
    asciiCapableNumberPad,
};

// The row through which editors edit a text of their objects: the title,
// marked while the texts differ, beside a single-line field (prompt:
// placeholder, or the mixed placeholder while mixed) or a multi-line editor.
// Main thread.
class FormLabeledMultiTextView : public FormRow {
    Q_OBJECT
public:
    FormLabeledMultiTextView(std::optional<MultiBinding<Qt::Alignment>> alignment, const QString& title,
                             const QString& placeholder, bool multiline, MultiBinding<QString> text,
                             KeyboardHint keyboardHint = KeyboardHint::defaultHint, QWidget* parent = nullptr);

    // Redraws the label and the control from the sources.
    void refresh() override;
    // One of the two, by multiline.
    MultiTextField* field() const { return field_; }
    MultiTextEditor* editor() const { return editor_; }
    KeyboardHint keyboardHint() const { return keyboardHint_; }

private:
    QString title_;
    MultiBinding<QString> text_;
    KeyboardHint keyboardHint_;
    MultiTextField* field_ = nullptr;
    MultiTextEditor* editor_ = nullptr;
};

} // namespace kestrin
