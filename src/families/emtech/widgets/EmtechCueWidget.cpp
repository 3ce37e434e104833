#include "families/emtech/widgets/EmtechCueWidget.h"

#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& EmtechCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EmtechCueWidget, EmtechCueWidgetHandler>({
        .kind = staticKind,
        .defaultSize = QSizeF(480, 240),
        .components = &emtechCueCustomComponents(),
        .defaultPieces = {1, 104, 6, 104, 7, 104, 8},
        .storedKeys = {"style", "customLabel", "observePlaybacks", "playback"},
        .editor = "EmtechCueWidgetEditor",
    });
    return d;
}

const WidgetStyleTable<EmtechCueStyle, CuePresetStyle<EmtechCueStyle, EmtechCueCustomComponent>>&
EmtechCueWidget::styleTable() {
    using C = EmtechCueCustomComponent;
    constexpr auto cue = "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE";
    constexpr auto q = "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE";
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::cueNumberStatus, cue, true, {C::cueNumber, C::status}},
        {Style::qNumberStatus, q, false, {C::cueNumber, C::status}},
        {Style::cueNumberLabelStatus, cue, true, {C::cueNumber, C::cueLabel, C::status}},
        {Style::qNumberLabelStatus, q, false, {C::cueNumber, C::cueLabel, C::status}},
    });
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
