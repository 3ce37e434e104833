#pragma once

#include "views/forms/FormControl.h"
#include "views/forms/MultiValue.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace kestrin {

// A single-line field for one text property of every source. It shows the
// common text, or nothing with the mixed placeholder as its prompt while the
// texts differ, and writes every keystroke into every source at once, except
// the empty text of a mixed field (which would wipe them all). A text the
// model would refuse is not written; the reason shows beside the field.
// Main thread.
class MultiTextField : public FormControl {
    Q_OBJECT
public:
    // Why a text is refused; none when it is accepted.
    using Validator = std::function<std::optional<LocalizedStringResource>(const QString&)>;

    MultiTextField(const QString& title, MultiBinding<QString> text, std::optional<QString> prompt = std::nullopt,
                   QWidget* parent = nullptr);

    void setValidator(Validator validator) { validator_ = std::move(validator); }
    void setBinding(MultiBinding<QString> text);
    void refresh() override;

    QLineEdit* lineEdit() const { return edit_; }
    QLabel* errorLabel() const { return error_; }

private:
    void edited(const QString& text);

    MultiBinding<QString> text_;
    std::optional<QString> prompt_;
    Validator validator_;
    QLineEdit* edit_;
    QLabel* error_;
};

} // namespace kestrin
