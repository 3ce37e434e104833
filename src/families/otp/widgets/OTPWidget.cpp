#include "families/otp/widgets/OTPWidget.h"

#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

const WidgetKindDescription& OTPWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<OTPWidget, OTPWidgetHandler>({
        .components = &autoPointCustomComponents(),
        .defaultPieces = autoPointDefaultPieces(),
        .storedKeys = {"address", "customLabel", "displayUnits", "displayComponentLabels", "positionUnits",
                       "positionSignificantDigits", "rotationUnits", "rotationSignificantDigits"},
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(OTPWidget::entry());
} // namespace

} // namespace kestrin
