#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

EmtechElapsedWidgetHandler::EmtechElapsedWidgetHandler(const EmtechElapsedHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::leadingText().tokens()) {}

const QString& EmtechElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_EMTECH_NO_ACTIVE_WARNING");
    return text;
}

const QString& EmtechElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_EMTECH_NO_PREVIOUS_WARNING");
    return text;
}

QString EmtechElapsedWidgetHandler::fillTemplate(double elapsed, std::int64_t player) const {
    // Times are monotonic; a negative one can only come from a reordered refresh.
    return ElapsedTemplateFamily::leadingText().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                                formatter().formatterCustomLabel(), {QString::number(player)});
}

void EmtechElapsedWidgetHandler::update(const EmtechCue& cue) {
    if (lastCue_ && *lastCue_ != cue.received) {
        previousTime_ = secondsBetween(*lastCue_, cue.received);
        previousPlaybackNumber_ = lastPlaybackNumber_;
    }
    if (previous()) {
        showOrPlaceholder([&] {
            return previousTime_ && previousPlaybackNumber_ ? fillTemplate(*previousTime_, *previousPlaybackNumber_)
                                                            : noPreviousWarning();
        });
    }
    lastPlaybackNumber_ = cue.playback;
    lastCue_ = cue.received;
}

void EmtechElapsedWidgetHandler::seed(const EmtechElapsedSeed& seed) {
    lastCue_ = seed.lastCue;
    lastPlaybackNumber_ = seed.lastPlaybackNumber;
    previousTime_ = seed.previousTime;
    previousPlaybackNumber_ = seed.previousPlaybackNumber;
}

void EmtechElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        return lastCue_ && lastPlaybackNumber_ ? fillTemplate(secondsBetween(*lastCue_, now()), *lastPlaybackNumber_)
                                               : noActiveWarning();
    });
}

} // namespace kestrin
