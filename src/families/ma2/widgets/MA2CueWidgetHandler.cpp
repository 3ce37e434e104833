/*
 * Turns a pushed cue into the texts of the widget's template: update bundles cue and executor into
 * one record for showCue, and componentValue answers for one piece of that record at a time.
 */
#include "families/ma2/widgets/MA2CueWidgetHandler.h"

#include "models/layout/widgets/CueListTextWidget.h"

namespace kestrin {

void MA2CueWidgetHandler::update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) {
    showCue(MA2CuePush{cue, executor});
}

std::optional<QString> MA2CueWidgetHandler::componentValue(int rawValue, const MA2CuePush& push) const {
    using C = MA2CueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::cueNumber: return boundedConsoleText(push.cue.number);
    case C::executor: return ma2ExecutorText(push.executor);
    case C::page: return ma2PageText(push.executor);
    case C::command: return mscCommandLabel(push.cue.command);
    // A cue without a time gives an empty text, not none: the piece is known but blank.
    case C::timedGo: return push.cue.timedGo ? ma2TimedGoText(*push.cue.timedGo) : QString();
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
