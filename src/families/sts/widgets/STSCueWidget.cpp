/*
 * Defines what the STS cue widget is to the rest of the program: its kind description, its preset
 * styles, the text of a preset and the conversion from the oldest overlay form. The description
 * and the style table are built on first use and shared by every widget afterwards. compose
 * renders a row of that table as a string, and the registration at the end enters the kind in the
 * registry.
 */
#include "families/sts/widgets/STSCueWidget.h"

#include "families/sts/widgets/STSCueWidgetHandler.h"
#include "models/layout/widgets/CueTitledPresets.h"

#include <vector>

namespace kestrin {

const WidgetKindDescription& STSCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<STSCueWidget, STSCueWidgetHandler>({
        .components = &stsCueCustomComponents(),
        .defaultPieces = {1, 104, 7, 104, 3},
        .storedKeys = {"style", "customLabel", "observePlaybacks", "playback"},
        .formFields = namedPlaybackFields<STSCueWidget>(stsPlaybackFieldNames),
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
    return d;
}

const WidgetStyleTable<STSCueStyle, STSCueStyleRow>& STSCueWidget::styleTable() {
    using C = STSCueCustomComponent;
    // In declaration order, which the editor lists; the first is the fallback.
    static const WidgetStyleTable<Style, STSCueStyleRow> table([] {
        // These two presets are spelled out here and the shared ones appended after them; putting
        // the shared ones in front would change the fallback style.
        std::vector<STSCueStyleRow> rows{{Style::cueLabel, {C::cueTitle, C::delimiterSpace, C::cueLabel}},
                                         {Style::qLabel, {C::qTitle, C::delimiterSpace, C::cueLabel}}};
        for (auto& row : namedPlaybackCuePresets<Style, C>()) rows.push_back(std::move(row));
        return rows;
    }());
    return table;
}

// Joins the pieces in row order. For cueTitle, delimiterSpace, cueLabel the template is the shared
// cue title wording, a blank and the cue label's token; the subtitle has the two full labels
// around the blank.
QString STSCueWidget::compose(const STSCueStyleRow& row, bool tokens) {
    using C = STSCueCustomComponent;
    const auto& family = stsCueCustomComponents();
    QString out;
    for (const auto piece : row.sequence) {
        const auto* component = family.component(static_cast<std::int64_t>(piece));
        // A piece the component family does not know adds nothing, and the remaining pieces still
        // appear. The blank is subject to this check too.
        if (!component) continue;
        // Tested ahead of the token cases so that the blank is a real space in both forms.
        if (piece == C::delimiterSpace)
            out += u' ';
        else if (tokens && piece == C::cueTitle)
            out += localized(sharedCueTitleKey);
        else if (tokens && piece == C::qTitle)
            out += localized(sharedQTitleKey);
        else if (tokens)
            out += family.formatterValue(*component);
        else
            out += component->label().resolved();
    }
    return out;
}

std::shared_ptr<STSCueWidget> STSCueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The oldest form numbered its pieces otherwise: each is carried over by
    // meaning. The playbacks it followed are kept: playback 1 alone would
    // show another playback's cues.
    Style style = Style::cueLabel;
    // Old styles B and D both become qLabel, and a style not listed keeps the cueLabel set above.
    switch (legacy.style) {
    case LegacyWidgetStyle::styleB:
    case LegacyWidgetStyle::styleD: style = Style::qLabel; break;
    case LegacyWidgetStyle::styleI: style = Style::label; break;
    case LegacyWidgetStyle::custom: style = Style::custom; break;
    default: break;
    }
    // Each number from 1 to 8 stands exactly once on either side of the pairs, so no two pieces
    // merge. The same number means different pieces on the two sides, so the order within a pair
    // matters.
    return legacyNamedPlaybackCueWidget<STSCueWidget>(
        legacy, preset, {{1, 5}, {2, 1}, {3, 2}, {4, 6}, {5, 7}, {6, 3}, {7, 8}, {8, 4}}, style);
}

namespace {
// Runs during static initialization, so no function here has to be called to make the kind known.
const WidgetKindRegistry::Registration registration(STSCueWidget::entry());
} // namespace

} // namespace kestrin
