#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

HudsonElapsedWidgetHandler::HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.cue.text.data, resolution, std::move(composition)),
      formatter_(ElapsedTemplateFamily::hudson().tokens()), clock_([] { return std::chrono::steady_clock::now(); }) {
    apply(settings, resolution);
}

void HudsonElapsedWidgetHandler::configure(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution) {
    if (settings.cue.playback != playback_) history_ = {};
    apply(settings, resolution);
}

void HudsonElapsedWidgetHandler::apply(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.cue.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    playback_ = settings.cue.playback;
    previous_ = settings.previous;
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
    return ElapsedTemplateFamily::hudson().fill(formatter_.compiled(), std::max(elapsed, 0.0),
                                                formatter_.formatterCustomLabel(), {boundedConsoleText(playback)});
}

void HudsonElapsedWidgetHandler::show(QString text) {
    text = WidgetHandlerTextFormatter::shown(std::move(text));
    if (text == this->text()) return;
    setText(std::move(text));
    render();
}

void HudsonElapsedWidgetHandler::update(const HudsonCueProvider& cue) {
    // Only a running or completed cue moves the clock.
    if (cue.state != HudsonCue::State::running && cue.state != HudsonCue::State::completed) return;
    if (history_.lastCue && *history_.lastCue != cue.received) {
        history_.previousTime = hudsonSecondsBetween(*history_.lastCue, cue.received);
        history_.previousPlayback = history_.lastPlayback;
    }
    if (previous_) {
        const auto& condition = connectionCondition();
        if (!condition.letsDataThrough())
            show(condition.placeholderText());
        else if (!history_.previousTime || !history_.previousPlayback)
            show(noPreviousWarning());
        else
            show(fillTemplate(*history_.previousPlayback, *history_.previousTime));
    }
    history_.lastPlayback = cue.playback;
    history_.lastCue = cue.received;
}

void HudsonElapsedWidgetHandler::setElapsedHistory(const HudsonElapsedHistory& history) { history_ = history; }

void HudsonElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous_) return;
    const auto& condition = connectionCondition();
    if (!condition.letsDataThrough()) {
        show(condition.placeholderText());
        return;
    }
    if (!history_.lastCue || !history_.lastPlayback) {
        show(noActiveWarning());
        return;
    }
    show(fillTemplate(*history_.lastPlayback, hudsonSecondsBetween(*history_.lastCue, clock_())));
}

} // namespace kestrin
