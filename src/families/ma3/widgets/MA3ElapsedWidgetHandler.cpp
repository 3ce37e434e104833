#include "families/ma3/widgets/MA3ElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

MA3ElapsedWidgetHandler::MA3ElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition), ElapsedTemplateFamily::ma3().tokens()) {}

const QString& MA3ElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_MA3_NO_ACTIVE_WARNING");
    return text;
}

const QString& MA3ElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_MA3_NO_PREVIOUS_WARNING");
    return text;
}

QString MA3ElapsedWidgetHandler::fillTemplate(std::int64_t dataPool, std::int64_t sequence, double elapsed) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::ma3().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                             formatter().formatterCustomLabel(),
                                             {QString::number(dataPool), QString::number(sequence)});
}

void MA3ElapsedWidgetHandler::showPrevious() {
    showOrPlaceholder([&] {
        const auto& h = history_;
        if (!h.previousTime || !h.previousDataPoolNumber || !h.previousSequenceNumber) return noPreviousWarning();
        return fillTemplate(*h.previousDataPoolNumber, *h.previousSequenceNumber, *h.previousTime);
    });
}

void MA3ElapsedWidgetHandler::update(std::int64_t dataPool, std::int64_t sequence, const MA3ElapsedCue& cue) {
    std::optional<Time> start;
    if (cue.isStart) start = cue.received;
    if (history_.lastCue && (!start || *start != *history_.lastCue)) {
        history_.previousTime = secondsBetween(*history_.lastCue, start ? *start : now());
        history_.previousDataPoolNumber = history_.lastDataPoolNumber;
        history_.previousSequenceNumber = history_.lastSequenceNumber;
    }
    if (previous()) showPrevious();
    history_.lastDataPoolNumber = dataPool;
    history_.lastSequenceNumber = sequence;
    history_.lastCue = start;
}

void MA3ElapsedWidgetHandler::setElapsedState(const MA3ElapsedState& state) {
    // Drawn by the next tick, or with previous by the next cue change.
    history_ = state;
}

void MA3ElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        const auto& h = history_;
        if (!h.lastCue || !h.lastDataPoolNumber || !h.lastSequenceNumber) return noActiveWarning();
        return fillTemplate(*h.lastDataPoolNumber, *h.lastSequenceNumber, secondsBetween(*h.lastCue, now()));
    });
}

} // namespace kestrin
