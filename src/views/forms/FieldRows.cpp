/*
 * Builds form rows that each edit one value through a Binding. The toggle, check box and choice
 * rows write the operator's edit to the binding and then refresh from it, so they show what the
 * source holds even if it did not take the edit. The number and text rows leave this to a field
 * made for several values, given a binding with a single source. When the value changes elsewhere,
 * refresh() brings a row up to date.
 */
#include "views/forms/FieldRows.h"

#include "views/common/AccentCheckBox.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace kestrin {

namespace {
// The content of a row: the first widget takes the width, the second stands
// after it.
QWidget* row(QWidget* first, QWidget* second = nullptr, bool trailing = false) {
    // When trailing, a stretch before the first widget takes the spare width and pushes it to the
    // end; otherwise the first widget itself stretches.
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (trailing) layout->addStretch(1);
    layout->addWidget(first, trailing ? 0 : 1);
    if (second) layout->addWidget(second, 0, Qt::AlignVCenter);
    return box;
}
} // namespace

ToggleFieldRow::ToggleFieldRow(const QString& label, Binding<bool> value, Caption caption, Placement placement,
                               QWidget* parent)
    : CaptionedRow(label, std::nullopt, true, nullptr, parent), value_(std::move(value)), caption_(std::move(caption)),
      toggle_(new SwitchButton) {
    toggle_->setObjectName(QStringLiteral("toggle"));
    toggle_->setAccessibleName(label);
    if (placement == Placement::trailing) setContent(row(toggle_, nullptr, true));
    else setContent(toggle_);
    connect(toggle_, &SwitchButton::clicked, this, [this](bool on) {
        value_.set(on);
        // Reads the value back rather than relying on the click, and brings the caption into line
        // with it.
        refresh();
    });
    refresh();
}

void ToggleFieldRow::refresh() {
    const bool on = value_.get();
    if (toggle_->isChecked() != on) toggle_->setChecked(on);
    // Without a caption function the row's caption is left untouched. With one it is set at every
    // refresh, since its text may depend on the state.
    if (caption_) setCaption(caption_(on));
}

CheckBoxFieldRow::CheckBoxFieldRow(const QString& label, Binding<bool> value, ToggleFieldRow::Caption caption,
                                   bool tinted, QWidget* parent)
    : CaptionedRow(QString(), std::nullopt, true, nullptr, parent), value_(std::move(value)),
      caption_(std::move(caption)) {
    // The box's own label names it; the row shows none of its own.
    this->label()->hide();
    const QString text = FormStyle::buttonText(label);
    box_ = tinted ? new AccentCheckBox(text) : new QCheckBox(text);
    box_->setObjectName(QStringLiteral("toggle"));
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(box_);
    line->addStretch(1);
    setContent(content);
    // clicked comes from the operator only, not from the setChecked in refresh, so a refresh never
    // writes to the binding.
    connect(box_, &QCheckBox::clicked, this, [this](bool on) {
        value_.set(on);
        refresh();
    });
    refresh();
}

void CheckBoxFieldRow::refresh() {
    const bool on = value_.get();
    if (box_->isChecked() != on) box_->setChecked(on);
    if (caption_) setCaption(caption_(on));
}

NumberFieldRow::NumberFieldRow(const QString& label, Binding<std::int64_t> value, const IntegerFormatter& formatter,
                               const QString& prompt, QWidget* parent)
    : FormRow(label, parent),
      field_(new MultiValueTextField(label, MultiBinding<std::int64_t>::single(std::move(value)), formatter, prompt)) {
    setContent(field_);
}

void NumberFieldRow::refresh() { field_->refresh(); }

TextFieldRow::TextFieldRow(const QString& label, Binding<QString> value, std::optional<QString> prompt,
                           Validator validator, QWidget* parent)
    : FormRow(label, parent),
      field_(new MultiTextField(label, MultiBinding<QString>::single(std::move(value)), std::move(prompt))) {
    if (validator) field_->setValidator(std::move(validator));
    setContent(field_);
}

void TextFieldRow::refresh() { field_->refresh(); }

ChoiceFieldRow::ChoiceFieldRow(const QString& label, Binding<std::int64_t> value,
                               const std::vector<FieldChoice>& choices, QWidget* trailing, QWidget* parent)
    : FormRow(label, parent), value_(std::move(value)), picker_(new QComboBox) {
    picker_->setAccessibleName(label);
    // The value travels as item data, so the binding never sees a list position and the order of
    // choices is free.
    for (const auto& choice : choices) picker_->addItem(choice.title, static_cast<qlonglong>(choice.value));
    setContent(row(picker_, trailing));
    // activated is sent for the operator's choice, even of the entry already shown, and not for
    // setCurrentIndex in refresh.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) value_.set(picker_->itemData(index).toLongLong());
        refresh();
    });
    refresh();
}

void ChoiceFieldRow::refresh() {
    // A value that is not among the choices gives -1, which leaves the box with no selection. With
    // choices 10, 20 and 40, a value of 20 selects index 1 and 30 selects none.
    const int index = picker_->findData(static_cast<qlonglong>(value_.get()));
    if (picker_->currentIndex() != index) picker_->setCurrentIndex(index);
}

// Adapts a form's caption keys to the caption function the toggle and check box rows take. An
// empty result tells those rows to leave the caption alone.
ToggleFieldRow::Caption captionOf(const FieldForm& form) {
    if (!form.captionKey) return {};
    // Captures a copy of captionKey and not the form, so the function can outlive the form it came
    // from.
    return [captionKey = form.captionKey](bool on) -> std::optional<LocalizedStringResource> {
        const char* key = captionKey(FieldValue(on));
        // No key for this state means no caption in it, while the other state may still have one.
        if (!key) return std::nullopt;
        return LocalizedStringResource::plain(key);
    };
}

} // namespace kestrin
