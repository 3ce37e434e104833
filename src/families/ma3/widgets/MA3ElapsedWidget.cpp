#include "families/ma3/widgets/MA3ElapsedWidget.h"

#include "families/ma3/widgets/MA3ElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

using C = MA3ElapsedCustomComponent;

// The template (tokens) or the subtitle (full labels) of a preset style:
// the sequence leads with its title and number.
QString compose(const CueElapsedPreset<MA3ElapsedStyle>& row, bool previous, bool tokens) {
    return composeLeadingElapsed(ma3ElapsedCustomComponents(), row, previous, tokens,
                                 "WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE",
                                 static_cast<std::int64_t>(C::sequenceNumber));
}

} // namespace

const WidgetKindDescription& MA3ElapsedWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MA3ElapsedWidget, MA3ElapsedWidgetHandler>({
        .components = &ma3ElapsedCustomComponents(),
        .defaultPieces = {2, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "previous", "observeDataPools", "dataPool", "observeSequences",
                       "sequence"},
        .formFields = widgetfields::withPrevious(ma3SequenceFields<MA3ElapsedWidget>()),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<MA3ElapsedStyle, CueElapsedPreset<MA3ElapsedStyle>>& MA3ElapsedWidget::styleTable() {
    static const auto table = leadingElapsedPresets<Style>(ma3ElapsedCustomComponents());
    return table;
}

QString MA3ElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

std::optional<QString> MA3ElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

void MA3ElapsedWidget::setObserveDataPools(WidgetMA3ObserveDataPools observe) {
    changeValue(&MA3SequenceChoice::observeDataPools, observe, &MA3ElapsedWidget::observeDataPoolsChanged);
}
void MA3ElapsedWidget::setDataPool(std::int64_t dataPool) {
    changeValue(&MA3SequenceChoice::dataPool, dataPool, &MA3ElapsedWidget::dataPoolChanged);
}
void MA3ElapsedWidget::setObserveSequences(WidgetMA3ObserveSequences observe) {
    changeValue(&MA3SequenceChoice::observeSequences, observe, &MA3ElapsedWidget::observeSequencesChanged);
}
void MA3ElapsedWidget::setSequence(std::int64_t sequence) {
    changeValue(&MA3SequenceChoice::sequence, sequence, &MA3ElapsedWidget::sequenceChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(MA3ElapsedWidget::entry());
} // namespace

} // namespace kestrin
