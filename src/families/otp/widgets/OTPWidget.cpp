#include "families/otp/widgets/OTPWidget.h"

#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

const WidgetKindDescription& OTPWidget::description() {
    static const auto d = autoPointKindDescription<OTPWidget, OTPWidgetHandler>();
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(OTPWidget::entry());
} // namespace

} // namespace kestrin
