#include "families/customosc/widgets/CustomOSCWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/customosc/widgets/CustomOSCWidgetHandler.h"

namespace kestrin {

QString CustomOSCWidget::defaultPattern() {
    return LocalizedStringResource{"WIDGET_CUSTOM_OSC_PATTERN_DEFAULT", QStringLiteral("%@"), {QStringLiteral("%1:1")}}.resolved();
}

namespace {
const WidgetKindRegistry::Registration
    registration(WidgetKindEntry::of<CustomOSCWidget>(WidgetKindEntry::usualDefaultSize, nullptr));
} // namespace

} // namespace kestrin
