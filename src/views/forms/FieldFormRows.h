#pragma once

#include "models/network/FieldForm.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

// One field's value over every object a form edits, as its control shows
// it, and the operator's edit; a connection's page binds its one
// connection. A source reads none once its object is gone, and a
// default value for an object that has no such field.
using FieldBinding = std::vector<MultiBinding<FieldValue>::Source>;

// The binding as the control's own type: a value of another type reads as
// the type's default.
template <class T>
MultiBinding<T> typedBinding(const FieldBinding& binding) {
    std::vector<typename MultiBinding<T>::Source> sources;
    sources.reserve(binding.size());
    for (const auto& source : binding) {
        sources.push_back({[get = source.get]() -> std::optional<T> {
                               const auto shown = get();
                               if (!shown) return std::nullopt;
                               const auto* typed = std::get_if<T>(&*shown);
                               return typed ? *typed : T{};
                           },
                           [set = source.set](const T& value) { set(FieldValue(value)); }});
    }
    return MultiBinding<T>(std::move(sources));
}

// The first object's value alone, for a row that edits one object.
template <class T>
Binding<T> singleBinding(const FieldBinding& binding) {
    const auto typed = typedBinding<T>(binding);
    return {[typed] { return typed.first().value_or(T{}); }, [typed](const T& value) { typed.setAll(value); }};
}

// The row a form draws for a field: a port is a number with a fixed range,
// and a number with a step has a stepper beside it.
enum class FieldRowKind { toggle, number, stepper, choice, text };
FieldRowKind rowKindOf(const FieldForm& form);

// A drawn row: the row, the control that takes the field's object name,
// and how to hear of each edit the operator makes in it (none: the row
// redraws itself and tells no one).
struct DrawnFieldRow {
    FormRow* row = nullptr;
    QWidget* control = nullptr;
    std::function<void(QObject* context, const std::function<void()>& edited)> onEdit = {};
};

// What every row is drawn from: the form, its label and prompt as shown,
// and the values.
struct FieldRowParts {
    const FieldForm& form;
    QString label;
    QString prompt;
    const FieldBinding& value;
};

// The row classes a form draws with, one per kind: a connection's page
// edits one object; a widget selection marks the values that differ.
class FieldRowKit {
public:
    virtual ~FieldRowKit() = default;
    virtual DrawnFieldRow toggle(const FieldRowParts& parts) const = 0;
    virtual DrawnFieldRow number(const FieldRowParts& parts) const = 0;
    virtual DrawnFieldRow stepper(const FieldRowParts& parts) const = 0;
    virtual DrawnFieldRow choice(const FieldRowParts& parts, std::vector<FieldChoice> choices) const = 0;
    virtual DrawnFieldRow text(const FieldRowParts& parts) const = 0;
};

// The one renderer of a described field: its row from the kit, labelled and
// prompted from the form's keys, its control named controlName (none: left
// as the row names it). Main thread.
DrawnFieldRow drawFieldRow(const FieldForm& form, const FieldBinding& value, const FieldRowKit& kit,
                           const QString& controlName = {});

} // namespace kestrin
