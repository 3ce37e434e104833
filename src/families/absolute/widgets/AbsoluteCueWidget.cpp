/*
 * Describes the Absolute cue widget to the common widget code and keeps its playbacks in step with
 * the text typed for them. The description and style table are built on first use and shared by
 * all widgets of the class. Typed text is stored and announced first, then parsed and passed on to
 * setPlaybacks.
 */
#include "families/absolute/widgets/AbsoluteCueWidget.h"

#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& AbsoluteCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<AbsoluteCueWidget, AbsoluteCueWidgetHandler>({
        .components = &absoluteCueCustomComponents(),
        .defaultPieces = {1, 104, 3, 104, 4, 104, 5},
        .storedKeys = {"style", "customLabel", "playbacks"},
        .formFields = {absolutePlaybacksField<AbsoluteCueWidget>()},
    });
    return d;
}

const WidgetStyleTable<AbsoluteCueStyle, CuePresetStyle<AbsoluteCueStyle, AbsoluteCueCustomComponent>>&
AbsoluteCueWidget::styleTable() {
    using C = AbsoluteCueCustomComponent;
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table(cueAndQPresets<Style, C>(
        1, "WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE", "WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE",
        {{C::currentCueNumber, C::playbackStates}, {C::currentCueNumber, C::currentCueLabel, C::playbackStates}}));
    return table;
}

void AbsoluteCueWidget::setPlaybacks(const std::vector<std::int64_t>& playbacks) {
    changeValue(&AbsolutePlaybacks::numbers, playbacks, &AbsoluteCueWidget::playbacksChanged);
}

void AbsoluteCueWidget::setPlaybacksString(const QString& text) {
    // An editor that writes back the text it has just been told of stops here, so the signal below
    // can't go round in circles.
    if (text == values().typed) return;
    // Stored before the signal, so that a listener calling playbacksString reads the new text.
    editableValues().typed = text;
    // Every editor showing the text follows it; only changed playbacks are reported.
    Q_EMIT playbacksStringChanged();
    setPlaybacks(parsePlaybacksText(text));
}

namespace {
const WidgetKindRegistry::Registration registration(AbsoluteCueWidget::entry());
} // namespace

} // namespace kestrin
