#include "families/sts/widgets/STSElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

STSElapsedWidgetHandler::STSElapsedWidgetHandler(const STSElapsedHandlerSettings& settings,
                                                 const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition), ElapsedTemplateFamily::sts().tokens()) {}

void STSElapsedWidgetHandler::valuesWillChange(const STSPlaybackChoice& from, const STSPlaybackChoice& to) {
    if (to.followed() != from.followed()) history_ = {};
}

const QString& STSElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_STS_NO_ACTIVE_WARNING");
    return text;
}

const QString& STSElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_STS_NO_PREVIOUS_WARNING");
    return text;
}

QString STSElapsedWidgetHandler::fillTemplate(const QString& playback, double elapsed) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::sts().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                             formatter().formatterCustomLabel(), {boundedConsoleText(playback)});
}

void STSElapsedWidgetHandler::update(const STSCueProvider& cue) {
    // A started cue moves the clock, and so does a plain-text cue (no state,
    // and then no playback shown, whatever it names).
    if (cue.state && *cue.state != STSCue::State::started) return;
    const std::optional<QString> playback = cue.state ? cue.playback : std::nullopt;
    if (history_.lastCue && *history_.lastCue != cue.received) {
        history_.previousTime = playbackSecondsBetween(*history_.lastCue, cue.received);
        history_.previousPlayback = history_.lastPlayback;
    }
    if (previous()) {
        showOrPlaceholder([&] {
            return history_.previousTime
                       ? fillTemplate(history_.previousPlayback.value_or(QString()), *history_.previousTime)
                       : noPreviousWarning();
        });
    }
    history_.lastPlayback = playback;
    history_.lastCue = cue.received;
}

void STSElapsedWidgetHandler::setElapsedHistory(const STSElapsedHistory& history) { history_ = history; }

void STSElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        return history_.lastCue ? fillTemplate(history_.lastPlayback.value_or(QString()),
                                               playbackSecondsBetween(*history_.lastCue, now()))
                                : noActiveWarning();
    });
}

} // namespace kestrin
