#include "families/psn/widgets/PSNWidget.h"

#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

const WidgetKindDescription& PSNWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<PSNWidget, PSNWidgetHandler>({
        .components = &autoPointCustomComponents(),
        .defaultPieces = autoPointDefaultPieces(),
        .storedKeys = {"address", "customLabel", "displayUnits", "displayComponentLabels", "positionUnits",
                       "positionSignificantDigits", "rotationUnits", "rotationSignificantDigits"},
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(PSNWidget::entry());
} // namespace

} // namespace kestrin
