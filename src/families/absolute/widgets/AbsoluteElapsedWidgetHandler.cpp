#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

namespace {
double secondsBetween(AbsoluteTime from, AbsoluteTime to) {
    // Whole microseconds, so the hundredths never round up.
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
}
} // namespace

AbsoluteElapsedWidgetHandler::AbsoluteElapsedWidgetHandler(const AbsoluteElapsedHandlerSettings& settings,
                                                           const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.cue.text.data, resolution, std::move(composition)),
      formatter_(ElapsedTemplateFamily::absolute().tokens()), clock_([] { return std::chrono::steady_clock::now(); }) {
    apply(settings, resolution);
}

void AbsoluteElapsedWidgetHandler::configure(const AbsoluteElapsedHandlerSettings& settings,
                                             const Resolution& resolution) {
    apply(settings, resolution);
}

void AbsoluteElapsedWidgetHandler::apply(const AbsoluteElapsedHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.cue.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    playbacks_ = settings.cue.playbacks;
    previous_ = settings.previous;
}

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
    return ElapsedTemplateFamily::absolute().fill(formatter_.compiled(), std::max(elapsed, 0.0),
                                                  formatter_.formatterCustomLabel());
}

std::optional<AbsoluteTime> AbsoluteElapsedWidgetHandler::latestObservedStart(const AbsoluteCueProvider& cue) const {
    std::optional<AbsoluteTime> latest;
    for (const auto& [number, time] : cue.playbacksReceived) {
        if (std::find(playbacks_.begin(), playbacks_.end(), number) == playbacks_.end()) continue;
        if (!latest || time > *latest) latest = time;
    }
    return latest;
}

void AbsoluteElapsedWidgetHandler::show(QString text) {
    text = WidgetHandlerTextFormatter::shown(std::move(text));
    if (text == this->text()) return;
    setText(std::move(text));
    render();
}

void AbsoluteElapsedWidgetHandler::update(const AbsoluteCueProvider& cueProvider) {
    const auto start = latestObservedStart(cueProvider);
    if (!start) return;
    if (lastCue_ && *lastCue_ != *start) previousTime_ = secondsBetween(*lastCue_, *start);
    if (previous_) {
        const auto& condition = connectionCondition();
        if (!condition.letsDataThrough())
            show(condition.placeholderText());
        else
            show(previousTime_ ? fillTemplate(*previousTime_) : noPreviousWarning());
    }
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
    if (previous_) return;
    const auto& condition = connectionCondition();
    if (!condition.letsDataThrough()) {
        show(condition.placeholderText());
        return;
    }
    show(lastCue_ ? fillTemplate(secondsBetween(*lastCue_, clock_())) : noActiveWarning());
}

} // namespace kestrin
