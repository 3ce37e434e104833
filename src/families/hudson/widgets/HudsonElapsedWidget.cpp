#include "families/hudson/widgets/HudsonElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

namespace kestrin {

namespace {

using C = HudsonElapsedCustomComponent;

// The template (tokens) or the subtitle (full labels) of a preset style.
QString compose(const CueElapsedPreset<HudsonElapsedStyle>& row, bool previous, bool tokens) {
    return composeLeadingElapsed(hudsonElapsedCustomComponents(), row, previous, tokens,
                                 "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE",
                                 static_cast<std::int64_t>(C::playbackNumber));
}

} // namespace

const WidgetKindDescription& HudsonElapsedWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<HudsonElapsedWidget, HudsonElapsedWidgetHandler>({
        .components = &hudsonElapsedCustomComponents(),
        .defaultPieces = {2, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "previous", "observePlaybacks", "playback"},
        .formFields = widgetfields::withPrevious(hudsonPlaybackFields<HudsonElapsedWidget>()),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

// The playback leads with its title and number.
const WidgetStyleTable<HudsonElapsedStyle, CueElapsedPreset<HudsonElapsedStyle>>& HudsonElapsedWidget::styleTable() {
    static const auto table = leadingElapsedPresets<Style>(hudsonElapsedCustomComponents());
    return table;
}

QString HudsonElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

std::optional<QString> HudsonElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

void HudsonElapsedWidget::setObservePlaybacks(WidgetHudsonObservePlaybacks observe) {
    changeValue(&HudsonPlaybackChoice::observePlaybacks, observe, &HudsonElapsedWidget::observePlaybacksChanged);
}

void HudsonElapsedWidget::setPlayback(const QString& playback) {
    changeValue(&HudsonPlaybackChoice::playback, playback, &HudsonElapsedWidget::playbackChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(HudsonElapsedWidget::entry());
} // namespace

} // namespace kestrin
