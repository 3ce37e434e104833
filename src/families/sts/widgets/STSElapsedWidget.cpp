#include "families/sts/widgets/STSElapsedWidget.h"

#include "families/sts/widgets/STSElapsedWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& STSElapsedWidget::description() {
    using C = STSElapsedCustomComponent;
    static const auto d = WidgetKindDescription::handledBy<STSElapsedWidget, STSElapsedWidgetHandler>({
        .components = &stsElapsedCustomComponents(),
        .defaultPieces = {1, 103, 104, 2},
        .storedKeys = {"style", "customLabel", "previous", "observePlaybacks", "playback"},
        .formFields = widgetfields::withPrevious(namedPlaybackFields<STSElapsedWidget>(stsPlaybackFieldNames)),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(STSElapsedWidget::entry());
} // namespace

} // namespace kestrin
