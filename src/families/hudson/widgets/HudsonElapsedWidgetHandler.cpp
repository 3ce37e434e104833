/*
 * Hands the shared elapsed handler the playback and received time of running and completed cues,
 * and supplies the two warning texts. A cue in another state is dropped by update without calling
 * cueTimed.
 */
#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

HudsonElapsedWidgetHandler::HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : NamedPlaybackElapsedHandler(settings, resolution, std::move(composition), ElapsedTemplateFamily::leadingText()) {}

const QString& HudsonElapsedWidgetHandler::noActiveWarning() {
    // Looked up at the first call and kept until the program ends, so the returned reference stays
    // valid and the text no longer changes.
    static const QString text = localized("WIDGET_HUDSON_NO_ACTIVE_WARNING");
    return text;
}

const QString& HudsonElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_HUDSON_NO_PREVIOUS_WARNING");
    return text;
}

void HudsonElapsedWidgetHandler::update(const HudsonCueProvider& cue) {
    // Only a running or completed cue moves the clock.
    if (cue.state == HudsonCue::State::running || cue.state == HudsonCue::State::completed)
        cueTimed(cue.playback, cue.received);
}

} // namespace kestrin
