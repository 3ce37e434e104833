/*
 * Turns a connection's field descriptions into form rows. The public methods all go through
 * drawRow(), which finds the field, checks its kind, binds it to the connection and has
 * OneObjectRows create the widget. It then connects the row to settingsChanged, so that edits go
 * out through the binding and changes come back through refresh(). The typed methods cast the
 * result, which holds only because drawRow() refuses a field of another kind and the toggle style
 * is forced.
 */
#include "views/forms/ConnectionForm.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <string>

namespace kestrin {

namespace {
// The rows of one object: a plain switch or check box, picker, number and text.
class OneObjectRows : public FieldRowKit {
public:
    // Holds the choices made for a single row. drawRow() creates a new kit for each row as a
    // temporary, so nothing may keep a reference to it after the row is drawn.
    OneObjectRows(ToggleFieldRow::Placement placement, QWidget* trailing, std::optional<FieldToggleStyle> toggleStyle)
        : placement_(placement), trailing_(trailing), toggleStyle_(toggleStyle) {}

    DrawnFieldRow toggle(const FieldRowParts& parts) const override {
        // A style asked for by the caller wins over the one the form names. The two branches
        // create unrelated row types, which is why toggle() and checkBox() each force a style
        // before casting.
        if (toggleStyle_.value_or(parts.form.toggleStyle) == FieldToggleStyle::checkBox) {
            auto* row = new CheckBoxFieldRow(parts.label, singleBinding<bool>(parts.value), captionOf(parts.form));
            return {row, row->toggle()};
        }
        auto* row = new ToggleFieldRow(parts.label, singleBinding<bool>(parts.value), captionOf(parts.form), placement_);
        return {row, row->toggle()};
    }
    DrawnFieldRow number(const FieldRowParts& parts) const override {
        // The field's range reaches the row through the formatter only; the row gets no separate
        // limits.
        const IntegerFormatter formatter(parts.form.minimum, parts.form.maximum);
        auto* row = new NumberFieldRow(parts.label, singleBinding<std::int64_t>(parts.value), formatter, parts.prompt);
        return {row, row->field()};
    }
    DrawnFieldRow stepper(const FieldRowParts& parts) const override {
        StepperRow::Options options;
        options.keyboardHint = KeyboardHint::numberPad;
        options.step = parts.form.step;
        // The same limits go to the formatter and to the row itself, so the two cannot disagree
        // about the range.
        const IntegerFormatter formatter(parts.form.minimum, parts.form.maximum);
        auto* row = new StepperRow(parts.label, parts.prompt, singleBinding<std::int64_t>(parts.value),
                                   parts.form.minimum, parts.form.maximum, formatter, options);
        return {row, row->field()};
    }
    DrawnFieldRow choice(const FieldRowParts& parts, std::vector<FieldChoice> choices) const override {
        // The trailing widget is null unless the caller of choice() gave one.
        auto* row = new ChoiceFieldRow(parts.label, singleBinding<std::int64_t>(parts.value), choices, trailing_);
        return {row, row->picker()};
    }
    DrawnFieldRow text(const FieldRowParts& parts) const override {
        // A prompt is passed only when the form names a key for it; otherwise the row is told
        // there is none.
        auto* row = new TextFieldRow(parts.label, singleBinding<QString>(parts.value),
                                     parts.form.promptKey ? std::optional<QString>(parts.prompt) : std::nullopt);
        return {row, row->field()};
    }

private:
    ToggleFieldRow::Placement placement_;
    QWidget* trailing_;
    std::optional<FieldToggleStyle> toggleStyle_;
};

// The name a control takes when the editor gives none: the key and the
// kind, as "portField"; a switch is "toggle".
QString defaultName(const std::string& key, FieldRowKind kind) {
    // For example, a number under "port" becomes "portField" and a choice under "interface"
    // becomes "interfacePicker". A switch ignores its key, so several on one page share the name
    // "toggle" unless the editor names them.
    switch (kind) {
    case FieldRowKind::toggle: return QStringLiteral("toggle");
    case FieldRowKind::choice: return QString::fromStdString(key) + QLatin1String("Picker");
    case FieldRowKind::number:
    case FieldRowKind::stepper:
    case FieldRowKind::text: return QString::fromStdString(key) + QLatin1String("Field");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}
} // namespace

// The connection is kept by reference and must outlive the form. It must also be owned by a
// shared_ptr before a row is drawn: without an owner weak_from_this() gives an expired pointer,
// and each row would read defaults and drop its edits.
ConnectionForm::ConnectionForm(ConnectionBase& connection, std::vector<FormField> fields)
    : connection_(connection), fields_(std::move(fields)) {}

FieldBinding ConnectionForm::bind(const FormField& field) const {
    // Held weakly: once the connection is gone the row reads a default and
    // writes nowhere.
    const std::weak_ptr<ConnectionBase> weak = connection_.weak_from_this();
    // The raw pointer is used only after the weak one has been checked. Everything runs on the
    // main thread, so the connection cannot go away there between the check and the call. The
    // field's functions are copied into the lambdas, so a row does not depend on this form staying
    // alive.
    ConnectionBase* object = &connection_;
    return {{[weak, object, value = field.value]() -> std::optional<FieldValue> {
                 return weak.expired() ? FieldValue{} : value(*object);
             },
             [weak, object, edit = field.edit](const FieldValue& value) {
                 if (!weak.expired()) edit(*object, value);
             }}};
}

FormRow* ConnectionForm::drawRow(std::string_view key, std::optional<FieldRowKind> kind, const QString& controlName,
                                 ToggleFieldRow::Placement placement, QWidget* trailing,
                                 std::optional<FieldToggleStyle> toggleStyle) {
    // The first field with the key is taken, should two share it.
    const auto found = std::find_if(fields_.begin(), fields_.end(), [key](const FormField& f) { return f.key == key; });
    if (found == fields_.end()) return nullptr;
    const auto drawnKind = rowKindOf(found->form);
    // Refused before anything is created, so a mismatch leaves no stray widget. This check is what
    // the casts in the typed methods rely on.
    if (kind && *kind != drawnKind) return nullptr;
    const auto drawn = drawFieldRow(found->form, bind(*found), OneObjectRows(placement, trailing, toggleStyle),
                                    controlName.isEmpty() ? defaultName(found->key, drawnKind) : controlName);
    // With the row as receiver, the connection ends when either side is destroyed.
    if (drawn.row) QObject::connect(&connection_, &ConnectionBase::settingsChanged, drawn.row, &FormRow::refresh);
    if (found->promptKey) followPrompt(found->promptKey, drawn.control);
    return drawn.row;
}

void ConnectionForm::followPrompt(const std::function<const char*(const ConnectionBase&)>& promptKey,
                                  QWidget* control) {
    // Only this type of field can change its prompt here; another control, or a null one, is left
    // as it was drawn.
    auto* field = qobject_cast<MultiValueTextField*>(control);
    if (!field) return;
    // The connection outlives every change signal it sends, so the signal
    // alone needs no guard.
    const auto show = [object = &connection_, field, promptKey] {
        if (const char* key = promptKey(*object)) field->setPrompt(localized(key));
    };
    // Called once by hand, because the signal tells only of later changes.
    show();
    QObject::connect(&connection_, &ConnectionBase::settingsChanged, field, show);
}

// Accepts a field of any kind and leaves a flag in the style its form names, so the caller gets
// just the common row type.
FormRow* ConnectionForm::draw(std::string_view key, const QString& controlName) {
    return drawRow(key, std::nullopt, controlName);
}

ToggleFieldRow* ConnectionForm::toggle(std::string_view key, const QString& controlName,
                                       ToggleFieldRow::Placement placement) {
    // Forcing the switch style makes the cast hold even for a field whose form asks for a check
    // box.
    return static_cast<ToggleFieldRow*>(
        drawRow(key, FieldRowKind::toggle, controlName, placement, nullptr, FieldToggleStyle::switchStyle));
}

CheckBoxFieldRow* ConnectionForm::checkBox(std::string_view key, const QString& controlName) {
    // The placement is only there to reach the style argument; a check box row takes none.
    return static_cast<CheckBoxFieldRow*>(drawRow(key, FieldRowKind::toggle, controlName,
                                                  ToggleFieldRow::Placement::trailing, nullptr,
                                                  FieldToggleStyle::checkBox));
}

NumberFieldRow* ConnectionForm::number(std::string_view key, const QString& controlName) {
    // A field described as a stepper is a kind of its own and gives null here, just as a plain
    // number does in stepper().
    return static_cast<NumberFieldRow*>(drawRow(key, FieldRowKind::number, controlName));
}

StepperRow* ConnectionForm::stepper(std::string_view key, const QString& controlName) {
    return static_cast<StepperRow*>(drawRow(key, FieldRowKind::stepper, controlName));
}

TextFieldRow* ConnectionForm::text(std::string_view key, const QString& controlName) {
    return static_cast<TextFieldRow*>(drawRow(key, FieldRowKind::text, controlName));
}

ChoiceFieldRow* ConnectionForm::choice(std::string_view key, const QString& controlName, QWidget* trailing) {
    // The placement matters only to switches and is passed to reach the trailing widget. When the
    // key or kind does not match, null is returned and the trailing widget is left untouched.
    return static_cast<ChoiceFieldRow*>(
        drawRow(key, FieldRowKind::choice, controlName, ToggleFieldRow::Placement::trailing, trailing));
}

} // namespace kestrin
