#include "views/forms/MultiTextField.h"

#include "views/forms/FormStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {

MultiTextField::MultiTextField(const QString& title, MultiBinding<QString> text, std::optional<QString> prompt,
                               QWidget* parent)
    : FormControl(0.3, parent), text_(std::move(text)), prompt_(std::move(prompt)), edit_(new QLineEdit(this)),
      error_(FormStyle::errorLabel(this)) {
    edit_->setObjectName(QStringLiteral("field"));
    edit_->setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    // Only the operator's edits write: a text set by refresh() is no edit.
    connect(edit_, &QLineEdit::textEdited, this, &MultiTextField::edited);
    refresh();
}

void MultiTextField::setBinding(MultiBinding<QString> text) {
    text_ = std::move(text);
    refresh();
}

void MultiTextField::refresh() {
    const auto values = text_.values();
    const bool mixed = text_.isMixed();
    const QString shown = values.empty() || mixed ? QString() : values.front();
    edit_->setPlaceholderText(mixed ? mixedPlaceholder() : prompt_.value_or(QString()));
    // An equal text is left alone, so the cursor stays where the operator put it.
    if (edit_->text() != shown) {
        edit_->setText(shown);
        // A text not being typed shows from its start.
        if (!edit_->hasFocus()) edit_->setCursorPosition(0);
        FormStyle::showError(error_, std::nullopt);
    }
}

void MultiTextField::edited(const QString& text) {
    if (text.isEmpty() && text_.isMixed()) return;
    if (validator_) {
        const auto refusal = validator_(text);
        FormStyle::showError(error_, refusal);
        if (refusal) return;
    }
    text_.setAll(text);
    // The prompt follows at once: the sources may no longer differ.
    refresh();
    Q_EMIT wrote();
}

} // namespace kestrin
