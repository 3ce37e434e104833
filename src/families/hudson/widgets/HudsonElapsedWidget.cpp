/*
 * Builds the elapsed widget's description on first use, linking it to its handler, pieces, stored
 * keys and form rows, and registers the widget during static initialization.
 */
#include "families/hudson/widgets/HudsonElapsedWidget.h"

#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

namespace kestrin {

const WidgetKindDescription& HudsonElapsedWidget::description() {
    using C = HudsonElapsedCustomComponent;
    // The default pieces are the elapsed title (2), a colon (103), a space (104) and the ssff time
    // (4).
    static const auto d = WidgetKindDescription::handledBy<HudsonElapsedWidget, HudsonElapsedWidgetHandler>({
        .components = &hudsonElapsedCustomComponents(),
        .defaultPieces = {2, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "previous", "observePlaybacks", "playback"},
        .formFields = widgetfields::withPrevious(namedPlaybackFields<HudsonElapsedWidget>(hudsonPlaybackFieldNames)),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(HudsonElapsedWidget::entry());
} // namespace

} // namespace kestrin
