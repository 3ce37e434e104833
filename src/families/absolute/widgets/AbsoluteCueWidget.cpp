#include "families/absolute/widgets/AbsoluteCueWidget.h"

#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& AbsoluteCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<AbsoluteCueWidget, AbsoluteCueWidgetHandler>({
        .kind = staticKind,
        .defaultSize = QSizeF(480, 240),
        .components = &absoluteCueCustomComponents(),
        .defaultPieces = {1, 104, 3, 104, 4, 104, 5},
        .storedKeys = {"style", "customLabel", "playbacks"},
        .editor = "AbsoluteCueWidgetEditor",
    });
    return d;
}

const WidgetStyleTable<AbsoluteCueStyle, CuePresetStyle<AbsoluteCueStyle, AbsoluteCueCustomComponent>>&
AbsoluteCueWidget::styleTable() {
    using C = AbsoluteCueCustomComponent;
    constexpr auto cue = "WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE";
    constexpr auto q = "WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE";
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::currentCueNumberPlaybacks, cue, true, {C::currentCueNumber, C::playbackStates}},
        {Style::currentQNumberPlaybacks, q, false, {C::currentCueNumber, C::playbackStates}},
        {Style::currentCueNumberLabelPlaybacks, cue, true, {C::currentCueNumber, C::currentCueLabel, C::playbackStates}},
        {Style::currentQNumberLabelPlaybacks, q, false, {C::currentCueNumber, C::currentCueLabel, C::playbackStates}},
    });
    return table;
}

void AbsoluteCueWidget::setPlaybacks(const std::vector<std::int64_t>& playbacks) {
    changeValue(&AbsolutePlaybacks::numbers, playbacks, &AbsoluteCueWidget::playbacksChanged);
}

void AbsoluteCueWidget::setPlaybacksString(const QString& text) {
    if (text == values().typed) return;
    editableValues().typed = text;
    setPlaybacks(parsePlaybacksText(text));
}

namespace {
const WidgetKindRegistry::Registration registration(AbsoluteCueWidget::entry());
} // namespace

} // namespace kestrin
