#include "views/forms/MultiValueTextField.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {

MultiValueTextField::MultiValueTextField(const QString& title, std::optional<QString> prompt, QWidget* parent)
    : FormControl(0.3, parent), prompt_(std::move(prompt)), edit_(new QLineEdit(this)) {
    edit_->setObjectName(QStringLiteral("field"));
    edit_->setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    // Return and leaving the field both end an edit.
    connect(edit_, &QLineEdit::editingFinished, this, &MultiValueTextField::commit);
}

void MultiValueTextField::refresh() {
    const auto first = firstText_ ? firstText_() : std::nullopt;
    edit_->setVisible(first.has_value());
    if (!first) return;
    edit_->setPlaceholderText(mixed_() ? mixedPlaceholder() : prompt_.value_or(QString()));
    // An edit the operator has not committed stays.
    if (edit_->isModified()) return;
    if (edit_->text() != *first) edit_->setText(*first);
}

void MultiValueTextField::setPrompt(std::optional<QString> prompt) {
    prompt_ = std::move(prompt);
    refresh();
}

void MultiValueTextField::commit() {
    if (!commit_ || !edit_->isModified()) return;
    const bool taken = commit_(edit_->text());
    // Taken or refused, the field shows what is stored now.
    edit_->setModified(false);
    refresh();
    if (taken) Q_EMIT wrote();
}

} // namespace kestrin
