#include "families/sts/widgets/STSElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

STSElapsedWidgetHandler::STSElapsedWidgetHandler(const STSElapsedHandlerSettings& settings,
                                                 const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : NamedPlaybackElapsedHandler(settings, resolution, std::move(composition), ElapsedTemplateFamily::sts()) {}

const QString& STSElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_STS_NO_ACTIVE_WARNING");
    return text;
}

const QString& STSElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_STS_NO_PREVIOUS_WARNING");
    return text;
}

void STSElapsedWidgetHandler::update(const STSCueProvider& cue) {
    // A started cue moves the clock, and so does a plain-text cue (no state,
    // and then no playback shown, whatever it names).
    if (cue.state && *cue.state != STSCue::State::started) return;
    cueTimed(cue.state ? cue.playback : std::nullopt, cue.received);
}

} // namespace kestrin
