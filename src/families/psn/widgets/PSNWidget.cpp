#include "families/psn/widgets/PSNWidget.h"

#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

const WidgetKindDescription& PSNWidget::description() {
    static const auto d = autoPointKindDescription<PSNWidget, PSNWidgetHandler>();
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(PSNWidget::entry());
} // namespace

} // namespace kestrin
