#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

std::optional<QString> EmtechCueWidgetHandler::componentValue(int rawValue, const EmtechCue& cue) const {
    using C = EmtechCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::player: return QString::number(cue.playback);
    case C::cueNumber: return boundedConsoleText(cue.number);
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::status: return emtechStateText(cue.state);
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
