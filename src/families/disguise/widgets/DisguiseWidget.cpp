#include "families/disguise/widgets/DisguiseWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/disguise/widgets/DisguiseWidgetHandler.h"

namespace kestrin {

QString DisguiseWidget::defaultPattern() {
    return LocalizedStringResource{"WIDGET_DISGUISE_PATTERN_DEFAULT", QStringLiteral("%@"), {QStringLiteral("%1:1")}}.resolved();
}

namespace {
const WidgetKindRegistry::Registration
    registration(WidgetKindEntry::of<DisguiseWidget>(WidgetKindEntry::usualDefaultSize, nullptr));
} // namespace

} // namespace kestrin
