#pragma once

#include "views/forms/FormControl.h"
#include "views/forms/MultiValue.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace kestrin {

// A single-line field for one value of every source, typed as text and read
// through a formatter (IntegerFormatter and the like: text(value) and
// parse(text) giving the value or the reason for a refusal). It shows the
// first source's value; while the values differ its prompt is the mixed
// placeholder. It writes into every source when the operator commits an edit
// (Return or leaving the field), and only when the text was edited: merely
// showing or passing through a mixed field never overwrites the others. A
// refused text is not written: the reason shows beside the field, or, for a
// field that restores, the stored value shows again in its place. With no
// source the field is hidden. Main thread.
class MultiValueTextField : public FormControl {
    Q_OBJECT
public:
    template <class Formatter, class Value = typename Formatter::Value>
    MultiValueTextField(const QString& title, MultiBinding<Value> value, Formatter formatter,
                        std::optional<QString> prompt = std::nullopt, QWidget* parent = nullptr)
        : MultiValueTextField(title, std::move(prompt), parent) {
        setBinding(std::move(value), std::move(formatter));
    }

    template <class Formatter, class Value = typename Formatter::Value>
    void setBinding(MultiBinding<Value> value, Formatter formatter) {
        firstText_ = [value, formatter]() -> std::optional<QString> {
            if (auto first = value.first()) return formatter.text(*first);
            return std::nullopt;
        };
        mixed_ = [value] { return value.isMixed(); };
        commit_ = [value, formatter](const QString& text) -> std::optional<LocalizedStringResource> {
            auto parsed = formatter.parse(text);
            if (auto* refusal = std::get_if<LocalizedStringResource>(&parsed)) return *refusal;
            value.setAll(std::get<Value>(parsed));
            return std::nullopt;
        };
        refresh();
    }

    void refresh() override;
    // Commits the edited text now (what Return and leaving the field do).
    void commit();

    QLineEdit* lineEdit() const { return edit_; }
    // What a refused commit leaves: the text with its reason beside it, or
    // the stored value again and nothing said (the number rows).
    enum class Refused { explained, restored };
    void setRefused(Refused refused) { refused_ = refused; }
    // The text shown in the empty field while the values agree.
    void setPrompt(std::optional<QString> prompt);
    QLabel* errorLabel() const { return error_; }

private:
    MultiValueTextField(const QString& title, std::optional<QString> prompt, QWidget* parent);

    std::optional<QString> prompt_;
    Refused refused_ = Refused::explained;
    std::function<std::optional<QString>()> firstText_;
    std::function<bool()> mixed_;
    std::function<std::optional<LocalizedStringResource>(const QString&)> commit_;
    QLineEdit* edit_;
    QLabel* error_;
};

} // namespace kestrin
