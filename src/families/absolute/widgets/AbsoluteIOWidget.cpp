#include "families/absolute/widgets/AbsoluteIOWidget.h"

#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& absoluteIOCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered("AbsoluteIOCustomComponent", "WIDGET_ABSOLUTE",
                                                               {"NAME_TITLE", "ENABLED_TITLE"}, {"NAME", "ENABLED"});
    return family;
}

template <>
const WidgetKindDescription& AbsoluteIOWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<AbsoluteIOWidget, AbsoluteIOWidgetHandler>({
        .components = &absoluteIOCustomComponents(),
        .defaultPieces = {3, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "ioVariableNames"},
        .formFields = {widgetfields::ioVariableNames("WIDGET_ABSOLUTE_VARIABLE_NAMES_LABEL",
                                                     "WIDGET_ABSOLUTE_VARIABLE_NAMES_PLACEHOLDER",
                                                     "absoluteVariableNamesField")},
        // Documents may lack the label or store none.
        .storedCustomLabel = StoredCustomLabel::mayBeAbsentOrNull,
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(AbsoluteIOWidget::entry());
} // namespace

} // namespace kestrin
