#include "families/eos/widgets/EosCueWidget.h"

#include "families/eos/widgets/EosCueWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& eosCueCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered(
        "EosCueCustomComponent", "WIDGET_EOS", {"LIST_TITLE", "CUE_TITLE", "Q_TITLE"},
        {"LIST_NUMBER", "CUE_NUMBER", "CUE_LABEL", "CUE_PROGRESS", "CUE_NOTE"}, true);
    return family;
}

const WidgetKindDescription& EosCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EosCueWidget, EosCueWidgetHandler>({
        .kind = staticKind,
        .defaultSize = QSizeF(480, 240),
        .components = &eosCueCustomComponents(),
        .defaultPieces = {3, 5, 6, 7},
        .storedKeys = {"style", "customLabel", "cueList"},
        .editor = "EosCueWidgetEditor",
        .defaultStyle = static_cast<int>(EosCueStyle::cueNumberLabelProgress),
        // Older documents may lack the label.
        .storedCustomLabel = StoredCustomLabel::mayBeAbsent,
        .followsCueList = true,
        .listNumberPiece = static_cast<std::int64_t>(EosCueCustomComponent::listNumber),
    });
    return d;
}

// The preset layouts: the full title wording, then the data.
const WidgetStyleTable<EosCueStyle, CuePresetStyle<EosCueStyle, EosCueCustomComponent>>& EosCueWidget::styleTable() {
    using C = EosCueCustomComponent;
    constexpr auto cue = "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE";
    constexpr auto q = "WIDGET_EOS_COMPONENT_FULL_Q_TITLE";
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::cueNumber, cue, true, {C::cueNumber}},
        {Style::qNumber, q, false, {C::cueNumber}},
        {Style::cueNumberLabel, cue, true, {C::cueNumber, C::cueLabel}},
        {Style::qNumberLabel, q, false, {C::cueNumber, C::cueLabel}},
        {Style::cueNumberProgress, cue, true, {C::cueNumber, C::cueProgress}},
        {Style::qNumberProgress, q, false, {C::cueNumber, C::cueProgress}},
        {Style::cueNumberLabelProgress, cue, true, {C::cueNumber, C::cueLabel, C::cueProgress}},
        {Style::qNumberLabelProgress, q, false, {C::cueNumber, C::cueLabel, C::cueProgress}},
        {Style::label, nullptr, false, {C::cueLabel}},
        {Style::progress, nullptr, false, {C::cueProgress}},
        {Style::note, nullptr, false, {C::cueNote}},
    });
    return table;
}

std::shared_ptr<EosCueWidget> EosCueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    return std::make_shared<EosCueWidget>(
        legacyParts(legacy, staticKind, preset, eosCueCustomComponents(), legacy.customStyleComponents),
        Stored{styleFromStored(static_cast<std::int64_t>(legacy.style)), QString(), false, legacy.cueList, {}});
}

namespace {
const WidgetKindRegistry::Registration registration(EosCueWidget::entry());
} // namespace

} // namespace kestrin
