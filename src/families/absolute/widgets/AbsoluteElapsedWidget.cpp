#include "families/absolute/widgets/AbsoluteElapsedWidget.h"

#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& absoluteElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed("AbsoluteElapsedCustomComponent", 51);
    return family;
}

const WidgetKindDescription& AbsoluteElapsedWidget::description() {
    using C = AbsoluteElapsedCustomComponent;
    static const auto d = WidgetKindDescription::handledBy<AbsoluteElapsedWidget, AbsoluteElapsedWidgetHandler>({
        .components = &absoluteElapsedCustomComponents(),
        .defaultPieces = {1, 103, 104, 2},
        .storedKeys = {"style", "customLabel", "previous", "playbacks"},
        .formFields = {widgetfields::elapsedPrevious(), absolutePlaybacksField<AbsoluteElapsedWidget>()},
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

void AbsoluteElapsedWidget::setPlaybacks(const std::vector<std::int64_t>& playbacks) {
    changeValue(&AbsolutePlaybacks::numbers, playbacks, &AbsoluteElapsedWidget::playbacksChanged);
}

void AbsoluteElapsedWidget::setPlaybacksString(const QString& text) {
    if (text == values().typed) return;
    editableValues().typed = text;
    // Every editor showing the text follows it; only changed playbacks are reported.
    Q_EMIT playbacksStringChanged();
    setPlaybacks(parsePlaybacksText(text));
}

namespace {
const WidgetKindRegistry::Registration registration(AbsoluteElapsedWidget::entry());
} // namespace

} // namespace kestrin
