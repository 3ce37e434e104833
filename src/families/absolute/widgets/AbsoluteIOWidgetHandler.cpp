#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

const QString& AbsoluteIOWidgetHandler::enabledText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_ENABLED_LABEL");
    return text;
}
const QString& AbsoluteIOWidgetHandler::disabledText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_DISABLED_LABEL");
    return text;
}
const QString& AbsoluteIOWidgetHandler::unknownText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_UNKNOWN_LABEL");
    return text;
}

} // namespace kestrin
