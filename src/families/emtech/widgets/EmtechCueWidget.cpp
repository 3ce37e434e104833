#include "families/emtech/widgets/EmtechCueWidget.h"

#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& EmtechCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EmtechCueWidget, EmtechCueWidgetHandler>({
        .components = &emtechCueCustomComponents(),
        .defaultPieces = {1, 104, 6, 104, 7, 104, 8},
        .storedKeys = {"style", "customLabel", "observePlaybacks", "playback"},
        .formFields = emtechPlayerFields<EmtechCueWidget>(),
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<EmtechCueStyle, CuePresetStyle<EmtechCueStyle, EmtechCueCustomComponent>>&
EmtechCueWidget::styleTable() {
    using C = EmtechCueCustomComponent;
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table(
        cueAndQPresets<Style, C>(1, "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE", "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE",
                                 {{C::cueNumber, C::status}, {C::cueNumber, C::cueLabel, C::status}}));
    return table;
}

void EmtechCueWidget::setObservePlaybacks(WidgetEmtechObservePlaybacks observe) {
    changeValue(&EmtechCueValues::observePlaybacks, observe, &EmtechCueWidget::observePlaybacksChanged);
}

void EmtechCueWidget::setPlayback(std::int64_t playback) {
    changeValue(&EmtechCueValues::playback, playback, &EmtechCueWidget::playbackChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(EmtechCueWidget::entry());
} // namespace

} // namespace kestrin
