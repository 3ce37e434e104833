#include "families/hudson/widgets/HudsonCueWidget.h"

#include "foundation/Log.h"
#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

#include <fmt/format.h>

namespace kestrin {

const WidgetKindDescription& HudsonCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<HudsonCueWidget, HudsonCueWidgetHandler>({
        .components = &hudsonCueCustomComponents(),
        .defaultPieces = {2, 104, 5, 104, 6},
        .storedKeys = {"style", "customLabel", "observePlaybacks", "playback"},
        .formFields = hudsonPlaybackFields<HudsonCueWidget>(),
    });
    return d;
}

const WidgetStyleTable<HudsonCueStyle, HudsonCueStyleRow>& HudsonCueWidget::styleTable() {
    using C = HudsonCueCustomComponent;
    constexpr C sp = C::delimiterSpace;
    static const WidgetStyleTable<Style, HudsonCueStyleRow> table({
        {Style::cueNumber, {C::cueTitle, sp, C::cueNumber}},
        {Style::qNumber, {C::qTitle, C::cueNumber}},
        {Style::cueNumberLabel, {C::cueTitle, sp, C::cueNumber, sp, C::cueLabel}},
        {Style::qNumberLabel, {C::qTitle, C::cueNumber, sp, C::cueLabel}},
        {Style::cueNumberStateLabel, {C::cueTitle, sp, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {Style::qNumberStateLabel, {C::qTitle, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {Style::playbackCueNumberStateLabel,
         {C::playbackNumber, sp, C::cueTitle, sp, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {Style::playbackQNumberStateLabel,
         {C::playbackNumber, sp, C::qTitle, C::cueNumber, sp, C::cueState, sp, C::cueLabel}},
        {Style::label, {C::cueLabel}},
        {Style::state, {C::cueState}},
        {Style::playback, {C::playbackNumber}},
    });
    return table;
}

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
    // The oldest form numbers its pieces as this kind does, so they carry
    // over by number; its hold-to-run pieces have no counterpart and are left out.
    const auto& d = description();
    std::vector<std::int64_t> pieces;
    std::size_t dropped = 0;
    for (const auto raw : legacy.customStyleComponents) {
        if (d.components->component(raw))
            pieces.push_back(raw);
        else
            ++dropped;
    }
    if (dropped > 0)
        Log::compositionInfo(fmt::format("Left {} hold-to-run pieces out of the converted automation-cue widget {}",
                                         dropped, legacy.id.toString(QUuid::WithoutBraces).toUpper().toStdString()));
    if (pieces.empty()) pieces = d.defaultPieces;
    Stored stored{styleFromStored(static_cast<std::int64_t>(legacy.style)), QString(), false, 0, {}};
    if (legacy.autoCue) {
        stored.values = Values::fromLegacy(*legacy.autoCue);
        stored.customLabel = legacy.autoCue->customLabel;
    }
    return std::make_shared<HudsonCueWidget>(legacyParts(legacy, staticKind, preset, *d.components, pieces),
                                             std::move(stored));
}

void HudsonCueWidget::setObservePlaybacks(WidgetHudsonObservePlaybacks observe) {
    changeValue(&HudsonPlaybackChoice::observePlaybacks, observe, &HudsonCueWidget::observePlaybacksChanged);
}

void HudsonCueWidget::setPlayback(const QString& playback) {
    changeValue(&HudsonPlaybackChoice::playback, playback, &HudsonCueWidget::playbackChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(HudsonCueWidget::entry());
} // namespace

} // namespace kestrin
