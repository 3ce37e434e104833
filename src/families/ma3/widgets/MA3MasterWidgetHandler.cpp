#include "families/ma3/widgets/MA3MasterWidgetHandler.h"

#include "models/layout/widgets/CueListTextWidget.h"
#include "models/layout/widgets/WidgetKind.h"

namespace kestrin {

void MA3MasterWidgetHandler::update(const MA3MasterAddress& address, const MA3Master& master) {
    show(MA3MasterPush{address, master});
}

void MA3MasterWidgetHandler::show(const MA3MasterPush& push) {
    // A master without a value has nothing to show yet.
    if (!push.master.value) {
        showData(widgetWaitingText());
        return;
    }
    showCue(push);
}

std::optional<QString> MA3MasterWidgetHandler::componentValue(int rawValue, const MA3MasterPush& push) const {
    using C = MA3MasterCustomComponent;
    const auto& m = push.master;
    switch (static_cast<C>(rawValue)) {
    case C::dataPoolNumber: return m.dataPoolNumber ? QString::number(*m.dataPoolNumber) : QString();
    case C::value: return m.value ? valueText(push.address.subtype, *m.value) : QString();
    case C::keyFunction: return m.keyFunction ? boundedConsoleText(*m.keyFunction) : QString();
    case C::faderFunction: return m.faderFunction ? boundedConsoleText(*m.faderFunction) : QString();
    case C::faderSource: return m.faderSource ? label(*m.faderSource) : QString();
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
