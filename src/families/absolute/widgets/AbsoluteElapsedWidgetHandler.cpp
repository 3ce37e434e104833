#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

AbsoluteElapsedWidgetHandler::AbsoluteElapsedWidgetHandler(const AbsoluteElapsedHandlerSettings& settings,
                                                           const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::plain().tokens()) {}

const QString& AbsoluteElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_ABSOLUTE_NO_ACTIVE_WARNING");
    return text;
}

const QString& AbsoluteElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_ABSOLUTE_NO_PREVIOUS_WARNING");
    return text;
}

QString AbsoluteElapsedWidgetHandler::fillTemplate(double elapsed) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::plain().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                                  formatter().formatterCustomLabel());
}

std::optional<AbsoluteTime> AbsoluteElapsedWidgetHandler::latestObservedStart(const AbsoluteCueProvider& cue) const {
    std::optional<AbsoluteTime> latest;
    for (const auto& [number, time] : cue.playbacksReceived) {
        const auto& observed = values().numbers;
        if (std::find(observed.begin(), observed.end(), number) == observed.end()) continue;
        if (!latest || time > *latest) latest = time;
    }
    return latest;
}

void AbsoluteElapsedWidgetHandler::update(const AbsoluteCueProvider& cueProvider) {
    const auto start = latestObservedStart(cueProvider);
    if (!start) return;
    if (lastCue_ && *lastCue_ != *start) previousTime_ = secondsBetween(*lastCue_, *start);
    if (previous())
        showOrPlaceholder([&] { return previousTime_ ? fillTemplate(*previousTime_) : noPreviousWarning(); });
    lastCue_ = start;
}

void AbsoluteElapsedWidgetHandler::update(const AbsoluteCueProvider& cue,
                                          const std::optional<AbsoluteCueTransition>& previousTransition) {
    lastCue_ = latestObservedStart(cue);
    const auto prior = previousTransition ? latestObservedStart(previousTransition->previousCue) : std::nullopt;
    previousTime_.reset();
    if (lastCue_ && prior && *lastCue_ != *prior) previousTime_ = secondsBetween(*prior, *lastCue_);
}

void AbsoluteElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] { return lastCue_ ? fillTemplate(secondsBetween(*lastCue_, now())) : noActiveWarning(); });
}

} // namespace kestrin
