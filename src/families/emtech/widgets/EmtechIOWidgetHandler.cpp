#include "families/emtech/widgets/EmtechIOWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

const QString& EmtechIOWidgetHandler::enabledText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_ENABLED");
    return text;
}
const QString& EmtechIOWidgetHandler::disabledText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_DISABLED");
    return text;
}
const QString& EmtechIOWidgetHandler::unknownText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_UNKNOWN");
    return text;
}

} // namespace kestrin
