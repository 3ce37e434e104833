#include "views/forms/FormLabeledMultiTextView.h"

#include "views/forms/MultiTextEditor.h"
#include "views/forms/MultiTextField.h"

namespace kestrin {

FormLabeledMultiTextView::FormLabeledMultiTextView(std::optional<MultiBinding<Qt::Alignment>> alignment,
                                                   const QString& title, const QString& placeholder, bool multiline,
                                                   MultiBinding<QString> text, KeyboardHint keyboardHint,
                                                   QWidget* parent)
    : FormRow(title, parent), title_(title), text_(text), keyboardHint_(keyboardHint) {
    if (multiline) {
        editor_ = new MultiTextEditor(std::move(text), std::move(alignment), this);
        setContent(editor_);
    } else {
        field_ = new MultiTextField(title, std::move(text), placeholder, this);
        setContent(field_);
    }
    connect(editor_ ? static_cast<FormControl*>(editor_) : field_, &FormControl::wrote, this, &FormLabeledMultiTextView::refresh);
    refresh();
}

void FormLabeledMultiTextView::refresh() {
    FormRow::refresh();
    setLabelText(labelMarkingMixed(title_, text_));
    if (field_) field_->refresh();
    if (editor_) editor_->refresh();
}

} // namespace kestrin
