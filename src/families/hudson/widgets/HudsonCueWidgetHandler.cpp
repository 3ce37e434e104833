/*
 * Answers a widget's request for one piece with text from the received cue. The playback and label
 * go through boundedConsoleText, while the cue number is returned as it came.
 */
#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

namespace kestrin {

std::optional<QString> HudsonCueWidgetHandler::componentValue(int rawValue, const HudsonCueProvider& cue) const {
    using C = HudsonCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::playbackNumber: return boundedConsoleText(cue.playback);
    case C::cueNumber: return cue.number;
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueState: return label(cue.state);
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
