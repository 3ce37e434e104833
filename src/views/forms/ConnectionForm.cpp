#include "views/forms/ConnectionForm.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <QComboBox>

#include <algorithm>
#include <string>

namespace kestrin {

namespace {
QString textOf(const char* key) { return key ? localized(key) : QString(); }

QString nameOr(const QString& name, const std::string& key, const char* kind) {
    return name.isEmpty() ? QString::fromStdString(key) + QLatin1String(kind) : name;
}
} // namespace

ConnectionForm::ConnectionForm(ConnectionBase& connection, std::vector<FormField> fields)
    : connection_(connection), fields_(std::move(fields)) {}

const FormField* ConnectionForm::field(std::string_view key, FieldControl control) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [key](const FormField& f) { return f.key == key; });
    if (found == fields_.end()) return nullptr;
    // A port is a number whose range is fixed.
    const auto drawn = found->form.control == FieldControl::port ? FieldControl::number : found->form.control;
    return drawn == control ? &*found : nullptr;
}

template <class T>
Binding<T> ConnectionForm::bind(const FormField& field) const {
    return bindConnection<T>(
        connection_,
        [value = field.value](ConnectionBase& c) {
            const FieldValue shown = value(c);
            const auto* typed = std::get_if<T>(&shown);
            return typed ? *typed : T{};
        },
        [edit = field.edit](ConnectionBase& c, const T& v) { edit(c, FieldValue(v)); });
}

FormRow* ConnectionForm::draw(std::string_view key, const QString& controlName) {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [key](const FormField& f) { return f.key == key; });
    if (found == fields_.end()) return nullptr;
    switch (found->form.control) {
    case FieldControl::toggle: return toggle(key, controlName);
    case FieldControl::port:
    case FieldControl::number: return number(key, controlName);
    case FieldControl::text: return text(key, controlName);
    case FieldControl::choice: return choice(key, controlName);
    }
    return nullptr;
}

ToggleFieldRow* ConnectionForm::toggle(std::string_view key, const QString& controlName,
                                       ToggleFieldRow::Placement placement) {
    const auto* f = field(key, FieldControl::toggle);
    if (!f) return nullptr;
    auto* row = new ToggleFieldRow(textOf(f->form.labelKey), bind<bool>(*f), captionOf(f->form), placement);
    row->toggle()->setObjectName(controlName.isEmpty() ? QStringLiteral("toggle") : controlName);
    QObject::connect(&connection_, &ConnectionBase::settingsChanged, row, &ToggleFieldRow::refresh);
    return row;
}

NumberFieldRow* ConnectionForm::number(std::string_view key, const QString& controlName) {
    const auto* f = field(key, FieldControl::number);
    if (!f) return nullptr;
    const IntegerFormatter formatter(f->form.minimum, f->form.maximum);
    auto* row = new NumberFieldRow(textOf(f->form.labelKey), bind<std::int64_t>(*f), formatter, textOf(f->form.promptKey),
                                   f->form.refusalKey);
    row->field()->setObjectName(nameOr(controlName, f->key, "Field"));
    QObject::connect(&connection_, &ConnectionBase::settingsChanged, row, &NumberFieldRow::refresh);
    return row;
}

TextFieldRow* ConnectionForm::text(std::string_view key, const QString& controlName) {
    const auto* f = field(key, FieldControl::text);
    if (!f) return nullptr;
    auto* row = new TextFieldRow(textOf(f->form.labelKey), bind<QString>(*f),
                                 f->form.promptKey ? std::optional<QString>(textOf(f->form.promptKey)) : std::nullopt);
    row->field()->setObjectName(nameOr(controlName, f->key, "Field"));
    QObject::connect(&connection_, &ConnectionBase::settingsChanged, row, &TextFieldRow::refresh);
    return row;
}

ChoiceFieldRow* ConnectionForm::choice(std::string_view key, const QString& controlName, QWidget* trailing) {
    const auto* f = field(key, FieldControl::choice);
    if (!f) return nullptr;
    auto* row = new ChoiceFieldRow(textOf(f->form.labelKey), bind<std::int64_t>(*f),
                                   f->form.choices ? f->form.choices() : std::vector<FieldChoice>{}, trailing);
    row->picker()->setObjectName(nameOr(controlName, f->key, "Picker"));
    QObject::connect(&connection_, &ConnectionBase::settingsChanged, row, &ChoiceFieldRow::refresh);
    return row;
}

} // namespace kestrin
