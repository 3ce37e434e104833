#pragma once

#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionFields.h"
#include "views/forms/FieldFormRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiValue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrin {

class StepperRow;

// A property of a connection as a binding. The connection is held weakly: a
// binding outliving it reads a default and writes nowhere.
template <class T, class C, class Get, class Set>
Binding<T> bindConnection(C& connection, Get get, Set set) {
    const std::weak_ptr<ConnectionBase> weak = connection.weak_from_this();
    C* object = &connection;
    return {[weak, object, get]() -> T { return weak.expired() ? T{} : T(get(*object)); },
            [weak, object, set](const T& value) {
                if (!weak.expired()) set(*object, value);
            }};
}

// The standard rows of a connection's page, drawn from the fields its family
// describes, through the one field renderer over the connection alone: the
// label from the field's key, the control its kind names, the range or
// entries it takes, its refusal beside a refused input, and the prompt the
// connection's state calls for (a port we listen on or connect out to). A
// row writes through the family's setter, and only what the operator
// edited; every row redraws at once on the connection's change signal, so
// no redraw is left pending for a connection that is gone. An editor places
// the rows in its sections and adds its own. Main thread.
class ConnectionForm {
public:
    ConnectionForm(ConnectionBase& connection, std::vector<FormField> fields);

    const std::vector<FormField>& fields() const { return fields_; }

    // The row of the field under key, its control named controlName (none:
    // the key and the kind, as "portField"; a switch is "toggle"). Null when
    // no field has the key.
    FormRow* draw(std::string_view key, const QString& controlName = {});
    // The same for a field of one kind; null when the field is of another.
    // A flag drawn as a switch beside its row title.
    ToggleFieldRow* toggle(std::string_view key, const QString& controlName = {},
                           ToggleFieldRow::Placement placement = ToggleFieldRow::Placement::trailing);
    // A flag drawn as a check box that carries its own label.
    CheckBoxFieldRow* checkBox(std::string_view key, const QString& controlName = {});
    NumberFieldRow* number(std::string_view key, const QString& controlName = {});
    // A number with a step, typed or stepped.
    StepperRow* stepper(std::string_view key, const QString& controlName = {});
    TextFieldRow* text(std::string_view key, const QString& controlName = {});
    // trailing stands after the picker (a status dot).
    ChoiceFieldRow* choice(std::string_view key, const QString& controlName = {}, QWidget* trailing = nullptr);

private:
    // The row of the field under key when it is of kind (none: any kind); a
    // flag in toggleStyle (none: the style its form names).
    FormRow* drawRow(std::string_view key, std::optional<FieldRowKind> kind, const QString& controlName,
                     ToggleFieldRow::Placement placement = ToggleFieldRow::Placement::trailing,
                     QWidget* trailing = nullptr, std::optional<FieldToggleStyle> toggleStyle = std::nullopt);
    FieldBinding bind(const FormField& field) const;
    // A number's prompt as the connection's state calls for it, now and on
    // each change.
    void followPrompt(const std::function<const char*(const ConnectionBase&)>& promptKey, QWidget* control);

    ConnectionBase& connection_;
    std::vector<FormField> fields_;
};

} // namespace kestrin
