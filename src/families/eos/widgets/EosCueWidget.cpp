/*
 * Defines the Eos cue widget mostly as data: its custom pieces, its kind description and its
 * preset layouts, plus a conversion from the older widget form. The values of
 * EosCueCustomComponent tie these together, since the default pieces and presets refer to them.
 * Each table is a function-local static built on first use, so it is ready even when asked for
 * while other static objects are still being built.
 */
#include "families/eos/widgets/EosCueWidget.h"

#include "families/eos/widgets/EosCueWidgetHandler.h"

namespace kestrin {

// The names stand in the order of the enum values: titles 1 to 3, then data pieces 4 to 8. Keep
// both in step, because the raw values are stored.
const WidgetComponentFamily& eosCueCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered(
        "EosCueCustomComponent", "WIDGET_EOS", {"LIST_TITLE", "CUE_TITLE", "Q_TITLE"},
        {"LIST_NUMBER", "CUE_NUMBER", "CUE_LABEL", "CUE_PROGRESS", "CUE_NOTE"}, true);
    return family;
}

// The default pieces 3, 5, 6 and 7 are the Q title, cue number, label and progress.
const WidgetKindDescription& EosCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EosCueWidget, EosCueWidgetHandler>({
        .components = &eosCueCustomComponents(),
        .defaultPieces = {3, 5, 6, 7},
        .storedKeys = {"style", "customLabel", "cueList"},
        .formFields = {widgetfields::cueList("WIDGET_EOS_CUE_LIST_LABEL", "WIDGET_EOS_CUE_LIST_PLACEHOLDER",
                                             "eosCueListField")},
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
    // Four piece lists, each with a cue and a Q title, cover styles 1 to 8. The third list, number
    // and progress, belongs to styles 5 and 6.
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table([] {
        auto rows = cueAndQPresets<Style, C>(
            1, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", "WIDGET_EOS_COMPONENT_FULL_Q_TITLE",
            {{C::cueNumber}, {C::cueNumber, C::cueLabel}, {C::cueNumber, C::cueProgress},
             {C::cueNumber, C::cueLabel, C::cueProgress}});
        // The single-piece styles have no title.
        rows.push_back({Style::label, nullptr, false, {C::cueLabel}});
        rows.push_back({Style::progress, nullptr, false, {C::cueProgress}});
        rows.push_back({Style::note, nullptr, false, {C::cueNote}});
        return rows;
    }());
    return table;
}

// The older style number goes through styleFromStored and the older custom pieces are carried
// over. The custom label starts empty.
std::shared_ptr<EosCueWidget> EosCueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    return std::make_shared<EosCueWidget>(
        legacyParts(legacy, staticKind, preset, eosCueCustomComponents(), legacy.customStyleComponents),
        Stored{styleFromStored(static_cast<std::int64_t>(legacy.style)), QString(), false, legacy.cueList, {}});
}

namespace {
const WidgetKindRegistry::Registration registration(EosCueWidget::entry());
} // namespace

} // namespace kestrin
