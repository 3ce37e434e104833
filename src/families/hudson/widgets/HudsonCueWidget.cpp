/*
 * Describes the Hudson cue widget to the shared widget code and registers it during static
 * initialization. The description ties the widget to its handler, pieces, stored keys and form
 * rows, while the style table holds the presets that compose turns into text. Both are built on
 * first use and the same object is returned afterwards.
 */
#include "families/hudson/widgets/HudsonCueWidget.h"

#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

#include <utility>
#include <vector>

namespace kestrin {

const WidgetKindDescription& HudsonCueWidget::description() {
    // The default pieces are raw values of HudsonCueCustomComponent: cue title (2), space (104),
    // cue number (5), space (104), cue label (6).
    static const auto d = WidgetKindDescription::handledBy<HudsonCueWidget, HudsonCueWidgetHandler>({
        .components = &hudsonCueCustomComponents(),
        .defaultPieces = {2, 104, 5, 104, 6},
        .storedKeys = {"style", "customLabel", "observePlaybacks", "playback"},
        .formFields = namedPlaybackFields<HudsonCueWidget>(hudsonPlaybackFieldNames),
    });
    return d;
}

const WidgetStyleTable<HudsonCueStyle, HudsonCueStyleRow>& HudsonCueWidget::styleTable() {
    static const WidgetStyleTable<Style, HudsonCueStyleRow> table(
        namedPlaybackCuePresets<Style, HudsonCueCustomComponent>());
    return table;
}

// A piece the family does not know is skipped in both modes. With tokens false, the sequence cue
// title, space, cue number, hyphen gives the title's label, a blank and the number's label; the
// hyphen adds nothing.
QString HudsonCueWidget::compose(const HudsonCueStyleRow& row, bool tokens) {
    const auto& family = hudsonCueCustomComponents();
    QString out;
    for (const auto piece : row.sequence) {
        const auto* component = family.component(static_cast<std::int64_t>(piece));
        if (!component) continue;
        if (tokens)
            out += family.formatterValue(*component);
        else if (piece == HudsonCueCustomComponent::delimiterSpace)
            out += u' ';
        else if (component->sort != WidgetCustomComponent::Sort::delimiter)
            out += component->label().resolved();
    }
    return out;
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The oldest form numbers its pieces as this kind does, so each carries over as it is.
    std::vector<std::pair<std::int64_t, std::int64_t>> same;
    for (const auto& component : hudsonCueCustomComponents().allCases())
        same.emplace_back(component.rawValue, component.rawValue);
    return legacyNamedPlaybackCueWidget<HudsonCueWidget>(legacy, preset, same,
                                                         styleFromStored(static_cast<std::int64_t>(legacy.style)));
}

namespace {
const WidgetKindRegistry::Registration registration(HudsonCueWidget::entry());
} // namespace

} // namespace kestrin
