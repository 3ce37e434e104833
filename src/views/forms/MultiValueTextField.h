#pragma once

#include "views/forms/FormControl.h"
#include "views/forms/MultiValue.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace kestrin {

// A single-line field for one value of every source, typed as text and read
// through a formatter (IntegerFormatter and the like: text(value), and
// parse(text) giving the value or none for a text it refuses). It shows the
// first source's value; while the values differ its prompt is the mixed
// placeholder. It writes into every source when the operator commits an edit
// (Return or leaving the field), and only when the text was edited: merely
// showing or passing through a mixed field never overwrites the others. A
// refused text writes nothing and says nothing: the stored value shows again
// in its place. With no source the field is hidden. Main thread.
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
        commit_ = [value, formatter](const QString& text) {
            const std::optional<Value> parsed = formatter.parse(text);
            if (!parsed) return false;
            value.setAll(*parsed);
            return true;
        };
        refresh();
    }

    void refresh() override;
    // Commits the edited text now (what Return and leaving the field do).
    void commit();

    QLineEdit* lineEdit() const { return edit_; }
    // The text shown in the empty field while the values agree.
    void setPrompt(std::optional<QString> prompt);

private:
    MultiValueTextField(const QString& title, std::optional<QString> prompt, QWidget* parent);

    std::optional<QString> prompt_;
    std::function<std::optional<QString>()> firstText_;
    std::function<bool()> mixed_;
    // Whether the text was taken.
    std::function<bool(const QString&)> commit_;
    QLineEdit* edit_;
};

} // namespace kestrin
