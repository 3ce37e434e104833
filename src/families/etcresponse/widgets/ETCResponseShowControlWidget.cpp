#include "families/etcresponse/widgets/ETCResponseShowControlWidget.h"

namespace kestrin {

const WidgetComponentFamily& etcResponseShowControlCustomComponents() {
    static const auto family = showControlComponentFamily("ETCResponseShowControlCustomComponent");
    return family;
}

const WidgetKindDescription& ETCResponseShowControlWidget::description() {
    static const auto d =
        WidgetKindDescription::handledBy<ETCResponseShowControlWidget, ETCResponseShowControlWidgetHandler>({
            .components = &etcResponseShowControlCustomComponents(),
            .defaultPieces = showControlDefaultPieces(),
            .storedKeys = {"customLabel", "dataFormat", "contextLabels"},
            .formFields = showControlFields<ETCResponseShowControlWidget>(
                "WIDGET_ETC_RESPONSE_DISPLAY_FORMAT_LABEL", "WIDGET_ETC_RESPONSE_DISPLAY_FORMAT_TEXT_LABEL",
                "WIDGET_ETC_RESPONSE_DISPLAY_FORMAT_HEX_LABEL", "WIDGET_ETC_RESPONSE_CONTEXT_LABELS_LABEL"),
        });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(ETCResponseShowControlWidget::entry());
} // namespace

} // namespace kestrin
