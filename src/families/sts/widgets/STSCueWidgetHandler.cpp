#include "families/sts/widgets/STSCueWidgetHandler.h"

namespace kestrin {

std::optional<QString> STSCueWidgetHandler::componentValue(int rawValue, const STSCueProvider& cue) const {
    using C = STSCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::playbackNumber: return boundedConsoleText(cue.playback.value_or(QString()));
    case C::cueNumber: return boundedConsoleText(cue.number.value_or(QString()));
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueState: return cue.state ? label(*cue.state) : QString();
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
