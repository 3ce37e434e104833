#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

namespace {
double secondsBetween(EmtechElapsedWidgetHandler::Time from, EmtechElapsedWidgetHandler::Time to) {
    // Whole microseconds, so the hundredths never round up.
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
}
} // namespace

EmtechElapsedWidgetHandler::EmtechElapsedWidgetHandler(const EmtechElapsedHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.cue.text.data, resolution, std::move(composition)),
      formatter_(ElapsedTemplateFamily::emtech().tokens()), clock_([] { return std::chrono::steady_clock::now(); }) {
    apply(settings, resolution);
}

void EmtechElapsedWidgetHandler::configure(const EmtechElapsedHandlerSettings& settings,
                                           const Resolution& resolution) {
    apply(settings, resolution);
}

void EmtechElapsedWidgetHandler::apply(const EmtechElapsedHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.cue.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    // Another player's times would be burnt in as this one's: a changed
    // choice starts empty until the connection's refresh seeds it.
    if (settings.cue.emtech != emtech_) {
        lastCue_.reset();
        lastPlaybackNumber_.reset();
        previousTime_.reset();
        previousPlaybackNumber_.reset();
    }
    emtech_ = settings.cue.emtech;
    previous_ = settings.previous;
}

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
    return ElapsedTemplateFamily::emtech().fill(formatter_.compiled(), std::max(elapsed, 0.0),
                                                formatter_.formatterCustomLabel(), {QString::number(player)});
}

void EmtechElapsedWidgetHandler::show(QString text) {
    text = WidgetHandlerTextFormatter::shown(std::move(text));
    if (text == this->text()) return;
    setText(std::move(text));
    render();
}

void EmtechElapsedWidgetHandler::update(const EmtechCue& cue) {
    if (lastCue_ && *lastCue_ != cue.received) {
        previousTime_ = secondsBetween(*lastCue_, cue.received);
        previousPlaybackNumber_ = lastPlaybackNumber_;
    }
    if (previous_) {
        const auto& condition = connectionCondition();
        if (!condition.letsDataThrough())
            show(condition.placeholderText());
        else if (!previousTime_ || !previousPlaybackNumber_)
            show(noPreviousWarning());
        else
            show(fillTemplate(*previousTime_, *previousPlaybackNumber_));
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
    if (previous_) return;
    const auto& condition = connectionCondition();
    if (!condition.letsDataThrough()) {
        show(condition.placeholderText());
        return;
    }
    if (!lastCue_ || !lastPlaybackNumber_) {
        show(noActiveWarning());
        return;
    }
    show(fillTemplate(secondsBetween(*lastCue_, clock_()), *lastPlaybackNumber_));
}

} // namespace kestrin
