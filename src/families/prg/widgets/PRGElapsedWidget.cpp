#include "families/prg/widgets/PRGElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "families/prg/widgets/PRGElapsedWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& prgElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed("PRGElapsedCustomComponent", 51);
    return family;
}

const WidgetKindDescription& PRGElapsedWidget::description() {
    static const auto d = [] {
        auto made = plainElapsedKind<PRGElapsedWidget, PRGElapsedWidgetHandler>(prgElapsedCustomComponents());
        made.legacyColumns = LegacyColumnRule::belowHundred;
        return made;
    }();
    return d;
}

const QString& PRGElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_PRG_NO_ACTIVE_WARNING");
    return text;
}

const QString& PRGElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_PRG_NO_PREVIOUS_WARNING");
    return text;
}

namespace {
const WidgetKindRegistry::Registration registration(PRGElapsedWidget::entry());
} // namespace

} // namespace kestrin
