#pragma once

#include "models/layout/widgets/Widget.h"
#include "foundation/StoredColor.h"
#include "models/network/FieldForm.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <utility>

namespace kestrin {

// A value of a widget kind that its editor draws in a standard row: the
// stored key, the form, what the control shows, the operator's edit through
// the kind's own setter, and the signal that says the value changed
// elsewhere. A field may be drawn only while every selected widget holds
// one value of another field (the playback's name only while a single
// playback is followed). Main thread.
struct WidgetFormField {
    struct Condition {
        std::string key;
        FieldValue value;
    };

    std::string key;
    FieldForm form;
    // The object name of the row's control.
    const char* controlName = nullptr;
    // None for a widget of another class.
    std::function<std::optional<FieldValue>(const Widget&)> value;
    std::function<void(Widget&, const FieldValue&)> edit;
    // Calls changed, in context, whenever the widget's value changes.
    std::function<void(Widget&, const QObject* context, std::function<void()> changed)> follow;
    std::optional<Condition> shownWhen = std::nullopt;

    WidgetFormField shownOnlyWhen(std::string otherKey, FieldValue otherValue) && {
        shownWhen = Condition{std::move(otherKey), std::move(otherValue)};
        return std::move(*this);
    }
};

// The field of W's value get/set (shown as a T) that changed announces.
template <class W, class T, class Get, class Set, class Changed>
WidgetFormField widgetFormField(std::string key, FieldForm form, const char* controlName, Get get, Set set,
                                Changed changed) {
    return {std::move(key), std::move(form), controlName,
            [get](const Widget& widget) -> std::optional<FieldValue> {
                const auto* typed = dynamic_cast<const W*>(&widget);
                if (!typed) return std::nullopt;
                return toFieldValue<T>(T(std::invoke(get, *typed)));
            },
            [set](Widget& widget, const FieldValue& value) {
                if (auto* typed = dynamic_cast<W*>(&widget)) std::invoke(set, *typed, fromFieldValue<T>(value));
            },
            [changed](Widget& widget, const QObject* context, std::function<void()> call) {
                if (auto* typed = dynamic_cast<W*>(&widget)) QObject::connect(typed, changed, context, std::move(call));
            }};
}

// A colour of a widget kind that its editor draws in the kind's own colour
// section: the label's key, the colour the well shows, the operator's pick
// through the kind's own setter, and the signal that says it changed
// elsewhere. Main thread.
struct WidgetColorField {
    const char* labelKey = nullptr;
    // The object name of the row's colour well.
    const char* controlName = nullptr;
    // None for a widget of another class.
    std::function<std::optional<StoredColor>(const Widget&)> value;
    std::function<void(Widget&, const StoredColor&)> edit;
    std::function<void(Widget&, const QObject* context, std::function<void()> changed)> follow;
};

// The colour of W that get/set reach and changed announces.
template <class W, class Get, class Set, class Changed>
WidgetColorField widgetColorField(const char* labelKey, const char* controlName, Get get, Set set, Changed changed) {
    return {labelKey, controlName,
            [get](const Widget& widget) -> std::optional<StoredColor> {
                const auto* typed = dynamic_cast<const W*>(&widget);
                if (!typed) return std::nullopt;
                return StoredColor(std::invoke(get, *typed));
            },
            [set](Widget& widget, const StoredColor& color) {
                if (auto* typed = dynamic_cast<W*>(&widget)) std::invoke(set, *typed, color);
            },
            [changed](Widget& widget, const QObject* context, std::function<void()> call) {
                if (auto* typed = dynamic_cast<W*>(&widget)) QObject::connect(typed, changed, context, std::move(call));
            }};
}

// The shared values of the cue feeds' widgets.
namespace widgetfields {
// Whether an elapsed widget times the cue before the running one; the
// caption under the switch says which.
WidgetFormField elapsedPrevious();
// The previous switch first, then fields.
std::vector<WidgetFormField> withPrevious(std::vector<WidgetFormField> fields);
// The cue list a widget follows, 1 to 999.
WidgetFormField cueList(const char* labelKey, const char* promptKey, const char* controlName);
// The names of an I/O widget's variables, as typed.
WidgetFormField ioVariableNames(const char* labelKey, const char* promptKey, const char* controlName);
} // namespace widgetfields

} // namespace kestrin
