#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

HudsonElapsedWidgetHandler::HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::hudson().tokens()) {}

void HudsonElapsedWidgetHandler::valuesWillChange(const HudsonPlaybackChoice& from, const HudsonPlaybackChoice& to) {
    if (to.followed() != from.followed()) history_ = {};
}

const QString& HudsonElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_HUDSON_NO_ACTIVE_WARNING");
    return text;
}

const QString& HudsonElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_HUDSON_NO_PREVIOUS_WARNING");
    return text;
}

QString HudsonElapsedWidgetHandler::fillTemplate(const QString& playback, double elapsed) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::hudson().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                                formatter().formatterCustomLabel(), {boundedConsoleText(playback)});
}

void HudsonElapsedWidgetHandler::update(const HudsonCueProvider& cue) {
    // Only a running or completed cue moves the clock.
    if (cue.state != HudsonCue::State::running && cue.state != HudsonCue::State::completed) return;
    if (history_.lastCue && *history_.lastCue != cue.received) {
        history_.previousTime = playbackSecondsBetween(*history_.lastCue, cue.received);
        history_.previousPlayback = history_.lastPlayback;
    }
    if (previous()) {
        showOrPlaceholder([&] {
            return history_.previousTime && history_.previousPlayback
                       ? fillTemplate(*history_.previousPlayback, *history_.previousTime)
                       : noPreviousWarning();
        });
    }
    history_.lastPlayback = cue.playback;
    history_.lastCue = cue.received;
}

void HudsonElapsedWidgetHandler::setElapsedHistory(const HudsonElapsedHistory& history) { history_ = history; }

void HudsonElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        return history_.lastCue && history_.lastPlayback
                   ? fillTemplate(*history_.lastPlayback, playbackSecondsBetween(*history_.lastCue, now()))
                   : noActiveWarning();
    });
}

} // namespace kestrin
