#include "views/forms/MultiValueTextField.h"

#include "views/forms/FormStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {

MultiValueTextField::MultiValueTextField(const QString& title, std::optional<QString> prompt, QWidget* parent)
    : FormControl(0.3, parent), prompt_(std::move(prompt)), edit_(new QLineEdit(this)),
      error_(FormStyle::errorLabel(this)) {
    edit_->setObjectName(QStringLiteral("field"));
    edit_->setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    // Return and leaving the field both end an edit.
    connect(edit_, &QLineEdit::editingFinished, this, &MultiValueTextField::commit);
}

void MultiValueTextField::refresh() {
    const auto first = firstText_ ? firstText_() : std::nullopt;
    edit_->setVisible(first.has_value());
    if (!first) {
        FormStyle::showError(error_, std::nullopt);
        return;
    }
    edit_->setPlaceholderText(mixed_() ? mixedPlaceholder() : prompt_.value_or(QString()));
    // An edit the operator has not committed stays; so does a refused one.
    if (edit_->isModified()) return;
    if (edit_->text() != *first) edit_->setText(*first);
    FormStyle::showError(error_, std::nullopt);
}

void MultiValueTextField::setPrompt(std::optional<QString> prompt) {
    prompt_ = std::move(prompt);
    refresh();
}

void MultiValueTextField::commit() {
    if (!commit_ || !edit_->isModified()) return;
    const auto refusal = commit_(edit_->text());
    if (refusal && refused_ == Refused::restored) {
        edit_->setModified(false);
        refresh();
        return;
    }
    FormStyle::showError(error_, refusal);
    if (refusal) return;
    edit_->setModified(false);
    refresh();
    Q_EMIT wrote();
}

} // namespace kestrin
