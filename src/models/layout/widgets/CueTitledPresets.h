#pragma once

#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "models/layout/widgets/CueStyledTextWidget.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetCustomComponent.h"

#include <fmt/format.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kestrin {

// The cue and Q titles that the automation-cue families' preset templates
// share: Eos's cue widget words them first, the others read the same.
inline constexpr const char* sharedCueTitleKey = "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE";
inline constexpr const char* sharedQTitleKey = "WIDGET_EOS_COMPONENT_FULL_Q_TITLE";

// A preset cue style whose template and subtitle take their title from
// different keys (the template from a shared wording, the subtitle from the
// family's own), then a joint after the title ("", " " or ": ") and the
// data pieces, one blank between each two.
template <class S>
struct CueTitledPreset {
    S style;
    const char* templateTitle; // none: the preset has no title
    const char* subtitleTitle;
    const char* afterTitle;
    std::vector<std::int64_t> pieces;
};

// The template (tokens) or the subtitle (full labels) of such a preset.
template <class S>
QString composeTitledPreset(const WidgetComponentFamily& family, const CueTitledPreset<S>& row, bool tokens) {
    QString out;
    if (row.templateTitle) out = localized(tokens ? row.templateTitle : row.subtitleTitle) + QString::fromUtf8(row.afterTitle);
    for (std::size_t i = 0; i < row.pieces.size(); ++i) {
        if (i > 0) out += u' ';
        const auto* component = family.component(row.pieces[i]);
        if (!component) continue;
        out += tokens ? formatterToken(row.pieces[i]) : component->label().resolved();
    }
    return out;
}

// The pieces of an oldest-form automation-cue widget in a family's own
// numbering: each legacy number by meaning through the table (legacy, new),
// a delimiter (101 to 105) as it is, a piece the family lacks left out.
// The second count is how many were left out.
inline std::pair<std::vector<std::int64_t>, std::size_t> translateLegacyPieces(
    const std::vector<std::int64_t>& legacy, const std::vector<std::pair<std::int64_t, std::int64_t>>& table) {
    std::vector<std::int64_t> out;
    std::size_t dropped = 0;
    for (const auto raw : legacy) {
        if (raw >= 101 && raw <= 105) {
            out.push_back(raw);
            continue;
        }
        bool found = false;
        for (const auto& [from, to] : table) {
            if (from != raw) continue;
            out.push_back(to);
            found = true;
            break;
        }
        if (!found) ++dropped;
    }
    return {std::move(out), dropped};
}

// An automation-cue widget of the oldest overlay form as a cue widget of
// class W, which stores no values of its own: its pieces translated by
// meaning (those W lacks left out, and logged), its style through the table
// of (legacy, W) styles (any other: W's first), its custom label from its
// automation-cue part (empty without one).
template <class W>
std::shared_ptr<W> legacyAutomationCueWidget(const LegacyWidget& legacy, ResolutionPreset preset,
                                             const std::vector<std::pair<std::int64_t, std::int64_t>>& pieceMeanings,
                                             const std::vector<std::pair<LegacyWidgetStyle, typename W::Style>>& styles) {
    const auto& d = W::description();
    auto [pieces, dropped] = translateLegacyPieces(legacy.customStyleComponents, pieceMeanings);
    if (dropped > 0)
        Log::compositionInfo(fmt::format("Left {} pieces the {} lacks out of the converted automation-cue widget {}",
                                         dropped, d.components->name(),
                                         legacy.id.toString(QUuid::WithoutBraces).toUpper().toStdString()));
    auto style = W::allStyles().front();
    for (const auto& [from, to] : styles)
        if (from == legacy.style) style = to;
    typename W::Stored stored{style, legacy.autoCue ? legacy.autoCue->customLabel : QString(), false, 0, {}};
    return std::make_shared<W>(W::legacyParts(legacy, W::staticKind, preset, *d.components, pieces),
                               std::move(stored));
}

} // namespace kestrin
