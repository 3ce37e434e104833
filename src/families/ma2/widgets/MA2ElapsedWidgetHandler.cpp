/*
 * Turns cue reports into the text of one elapsed widget. update() moves the running cue's start
 * and executor into the previous slot, and tick() measures the running cue against now(). Only one
 * of them draws at a time: with previous set update() does and ticks return at once, otherwise the
 * reverse.
 */
#include "families/ma2/widgets/MA2ElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

MA2ElapsedWidgetHandler::MA2ElapsedWidgetHandler(const MA2HandlerSettings& settings, const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition), ElapsedTemplateFamily::ma2().tokens()) {}

const QString& MA2ElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_MA2_NO_ACTIVE_WARNING");
    return text;
}

const QString& MA2ElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_MA2_NO_PREVIOUS_WARNING");
    return text;
}

QString MA2ElapsedWidgetHandler::fillTemplate(const std::optional<MA2Executor>& executor, double elapsed) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::ma2().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                             formatter().formatterCustomLabel(),
                                             {ma2ExecutorText(executor), ma2PageText(executor)});
}

void MA2ElapsedWidgetHandler::showPrevious() {
    showOrPlaceholder([&] {
        return history_.previousTime ? fillTemplate(history_.previousExecutor, *history_.previousTime)
                                     : noPreviousWarning();
    });
}

// GO at 10 s, then GO at 25 s: previousTime becomes 15 and lastCue 25. A GO_OFF that arrives at 45
// s makes previousTime 20 and empties lastCue. Any other command returns before the history is
// touched.
void MA2ElapsedWidgetHandler::update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) {
    std::optional<Time> start;
    if (cue.command == MSCCommand::go || cue.command == MSCCommand::timedGo)
        start = cue.since;
    else if (cue.command != MSCCommand::goOff)
        return;
    // A report with the start already held is a repeat and must not become a previous cue of zero
    // length. This has to run before lastExecutor and lastCue are overwritten below.
    if (history_.lastCue && (!start || *start != *history_.lastCue)) {
        history_.previousTime = secondsBetween(*history_.lastCue, start ? *start : now());
        history_.previousExecutor = history_.lastExecutor;
    }
    if (previous()) showPrevious();
    history_.lastExecutor = executor;
    history_.lastCue = start;
}

void MA2ElapsedWidgetHandler::setElapsedState(const MA2ElapsedState& state) {
    // Drawn by the next tick, or with previous by the next cue change.
    history_ = {state.lastCue, state.lastExecutor, state.previousTime, state.previousExecutor};
}

void MA2ElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        return history_.lastCue ? fillTemplate(history_.lastExecutor, secondsBetween(*history_.lastCue, now()))
                                : noActiveWarning();
    });
}

} // namespace kestrin
