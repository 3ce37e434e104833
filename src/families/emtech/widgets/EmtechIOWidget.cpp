#include "families/emtech/widgets/EmtechIOWidget.h"

#include "families/emtech/widgets/EmtechIOWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& emtechIOCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered("EmtechIOCustomComponent", "WIDGET_EMTECH",
                                                               {"NAME_TITLE", "ENABLED_TITLE"}, {"NAME", "ENABLED"});
    return family;
}

template <>
const WidgetKindDescription& EmtechIOWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EmtechIOWidget, EmtechIOWidgetHandler>({
        .components = &emtechIOCustomComponents(),
        .defaultPieces = {3, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "ioVariableNames"},
        .formFields = {widgetfields::ioVariableNames("WIDGET_EMTECH_AXIS_NAMES_LABEL", "WIDGET_EMTECH_AXIS_NAMES_PLACEHOLDER",
                                                     "emtechAxisNamesField")},
        .hasLegacyGrid = false,
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(EmtechIOWidget::entry());
} // namespace

} // namespace kestrin
