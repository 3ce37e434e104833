#include "families/emtech/widgets/EmtechElapsedWidget.h"

#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& emtechElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed(
        "EmtechElapsedCustomComponent", 51, {{"WIDGET_EMTECH", "PLAYER_TITLE", "PLAYER_NUMBER"}});
    return family;
}

const WidgetKindDescription& EmtechElapsedWidget::description() {
    using C = EmtechElapsedCustomComponent;
    static const auto d = WidgetKindDescription::handledBy<EmtechElapsedWidget, EmtechElapsedWidgetHandler>({
        .components = &emtechElapsedCustomComponents(),
        .defaultPieces = {2, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "previous", "observePlaybacks", "playback"},
        .formFields = widgetfields::withPrevious(emtechPlayerFields<EmtechElapsedWidget>()),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
        .hasLegacyGrid = false,
    });
    return d;
}

void EmtechElapsedWidget::setObservePlaybacks(WidgetEmtechObservePlaybacks observe) {
    changeValue(&EmtechCueValues::observePlaybacks, observe, &EmtechElapsedWidget::observePlaybacksChanged);
}

void EmtechElapsedWidget::setPlayback(std::int64_t playback) {
    changeValue(&EmtechCueValues::playback, playback, &EmtechElapsedWidget::playbackChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(EmtechElapsedWidget::entry());
} // namespace

} // namespace kestrin
