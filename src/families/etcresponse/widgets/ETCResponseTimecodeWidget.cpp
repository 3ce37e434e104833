#include "families/etcresponse/widgets/ETCResponseTimecodeWidget.h"

namespace kestrin {

const WidgetComponentFamily& etcResponseTimecodeCustomComponents() {
    static const auto family = timecodeComponentFamily("ETCResponseTimecodeCustomComponent", false);
    return family;
}

const WidgetKindDescription& ETCResponseTimecodeWidget::description() {
    static const auto d = describedWith<ETCResponseTimecodeWidgetHandler>(etcResponseTimecodeCustomComponents());
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(ETCResponseTimecodeWidget::entry());
} // namespace

} // namespace kestrin
