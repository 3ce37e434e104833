#include "families/sts/widgets/STSElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "families/sts/widgets/STSElapsedWidgetHandler.h"

namespace kestrin {

namespace {

using C = STSElapsedCustomComponent;

// The template (tokens) or the subtitle (full labels) of a preset style.
QString compose(const CueElapsedPreset<STSElapsedStyle>& row, bool previous, bool tokens) {
    return composeLeadingElapsed(stsElapsedCustomComponents(), row, previous, tokens,
                                 "WIDGET_STS_COMPONENT_FULL_PLAYBACK_TITLE", static_cast<std::int64_t>(C::playbackNumber));
}

} // namespace

const WidgetKindDescription& STSElapsedWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<STSElapsedWidget, STSElapsedWidgetHandler>({
        .components = &stsElapsedCustomComponents(),
        .defaultPieces = {1, 103, 104, 2},
        .storedKeys = {"style", "customLabel", "previous", "observePlaybacks", "playback"},
        .formFields = widgetfields::withPrevious(stsPlaybackFields<STSElapsedWidget>()),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

// The playback leads with its title and number.
const WidgetStyleTable<STSElapsedStyle, CueElapsedPreset<STSElapsedStyle>>& STSElapsedWidget::styleTable() {
    static const auto table = leadingElapsedPresets<Style>(stsElapsedCustomComponents());
    return table;
}

QString STSElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

std::optional<QString> STSElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

void STSElapsedWidget::setObservePlaybacks(WidgetSTSObservePlaybacks observe) {
    changeValue(&STSPlaybackChoice::observePlaybacks, observe, &STSElapsedWidget::observePlaybacksChanged);
}

void STSElapsedWidget::setPlayback(const QString& playback) {
    changeValue(&STSPlaybackChoice::playback, playback, &STSElapsedWidget::playbackChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(STSElapsedWidget::entry());
} // namespace

} // namespace kestrin
