#include "families/prg/widgets/PRGCueWidgetHandler.h"

namespace kestrin {

std::optional<QString> PRGCueWidgetHandler::componentValue(int rawValue, const PRGCueProvider& cue) const {
    using C = PRGCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::cueNumber: return boundedConsoleText(cue.number);
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::customLabel: return formatter().formatterCustomLabel();
    case C::holdToRun: return cue.holdToRunLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
