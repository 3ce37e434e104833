#include "views/widgets/common/WidgetEditors.h"

#include "models/layout/widgets/Widget.h"

#include <map>

namespace kestrin {

namespace {
std::map<WidgetKind, WidgetEditors::Maker>& makers() {
    static std::map<WidgetKind, WidgetEditors::Maker> table;
    return table;
}
} // namespace

WidgetEditors::Registration::Registration(WidgetKind kind, Maker maker) { makers()[kind] = std::move(maker); }

const WidgetEditors::Maker* WidgetEditors::maker(WidgetKind kind) {
    const auto found = makers().find(kind);
    return found == makers().end() ? nullptr : &found->second;
}

QWidget* makeWidgetEditor(WidgetInspectorContext& context, const WidgetSelection& widgets, WidgetKind kind,
                          QWidget* parent) {
    const auto* make = WidgetEditors::maker(kind);
    if (!make) return nullptr;
    WidgetSelection ofKind;
    for (const auto& widget : widgets) {
        if (widget && widget->kind() == kind) ofKind.push_back(widget);
    }
    return (*make)(context, ofKind, parent);
}

} // namespace kestrin
