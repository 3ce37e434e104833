/*
 * Turns a field's description into a row: its control and step select a kind, the kind selects the
 * kit's method, and the resulting control gets its object name.
 */
#include "views/forms/FieldFormRows.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {
QString textOf(const char* key) { return key ? localized(key) : QString(); }
} // namespace

FieldRowKind rowKindOf(const FieldForm& form) {
    switch (form.control) {
    case FieldControl::toggle: return FieldRowKind::toggle;
    case FieldControl::port:
    // A step of 5 gives a stepper, a step of 0 or less a plain number field, for ports too.
    case FieldControl::number: return form.step > 0 ? FieldRowKind::stepper : FieldRowKind::number;
    case FieldControl::choice: return FieldRowKind::choice;
    case FieldControl::text: return FieldRowKind::text;
    }
    return FieldRowKind::text;
}

DrawnFieldRow drawFieldRow(const FieldForm& form, const FieldBinding& value, const FieldRowKit& kit,
                           const QString& controlName) {
    // The parts hold references to form and value, so a kit must copy whatever its row keeps after
    // this call.
    const FieldRowParts parts{form, textOf(form.labelKey), textOf(form.promptKey), value};
    DrawnFieldRow drawn;
    switch (rowKindOf(form)) {
    case FieldRowKind::toggle: drawn = kit.toggle(parts); break;
    case FieldRowKind::number: drawn = kit.number(parts); break;
    case FieldRowKind::stepper: drawn = kit.stepper(parts); break;
    case FieldRowKind::choice:
        drawn = kit.choice(parts, form.choices ? form.choices() : std::vector<FieldChoice>{});
        break;
    case FieldRowKind::text: drawn = kit.text(parts); break;
    }
    // A kit may return no control; the name is then dropped.
    if (drawn.control && !controlName.isEmpty()) drawn.control->setObjectName(controlName);
    return drawn;
}

} // namespace kestrin
