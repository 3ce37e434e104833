#include "families/hudson/widgets/HudsonCueWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

#include <fmt/format.h>

namespace kestrin {

namespace {

using Style = HudsonCueWidget::Style;
using C = HudsonCueCustomComponent;

const std::vector<std::int64_t> defaultPieces{2, 104, 5, 104, 6};

struct StyleRow {
    Style style;
    std::vector<C> sequence;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    constexpr C sp = C::delimiterSpace;
    static const WidgetStyleTable<Style, StyleRow> table({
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

// The template (each piece's contribution) or the subtitle (each piece's
// full label, a blank for the space, other delimiters left out).
QString compose(const StyleRow& row, bool tokens) {
    const auto& family = hudsonCueCustomComponents();
    QString out;
    for (const auto piece : row.sequence) {
        const auto* component = family.component(static_cast<std::int64_t>(piece));
        if (!component) continue;
        if (tokens)
            out += family.formatterValue(*component);
        else if (piece == C::delimiterSpace)
            out += u' ';
        else if (component->sort != WidgetCustomComponent::Sort::delimiter)
            out += component->label().resolved();
    }
    return out;
}

WidgetKindEntry entry() { return WidgetKindEntry::of<HudsonCueWidget>(QSizeF(480, 240), &hudsonCueCustomComponents()); }
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& HudsonCueWidget::allStyles() { return styleTable().styles(); }

Style HudsonCueWidget::styleFromStored(std::int64_t raw) noexcept { return styleTable().fromStored(raw, Style::cueNumber); }

QString HudsonCueWidget::subtitle(Style style) {
    if (const auto* row = styleTable().row(style)) return compose(*row, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

HudsonCueWidget::HudsonCueWidget(Parts parts, Style style, QString customLabel, WidgetHudsonObservePlaybacks observe,
                                 QString playback)
    : CueStyledTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), 0),
      observePlaybacks_(observe), playback_(std::move(playback)) {
    linkParts();
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                       WidgetAlignment alignment, bool editable) {
    return std::make_shared<HudsonCueWidget>(newParts(staticKind, hudsonCueCustomComponents(), defaultPieces, enabled,
                                                      location, size, alignment, editable),
                                             Style::cueNumber, QString(), WidgetHudsonObservePlaybacks::single,
                                             QStringLiteral("1"));
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::duplicating(Widget& source, bool enabled,
                                                              std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<HudsonCueWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<HudsonCueWidget>(duplicateParts(*from, enabled, scale), from->style(), from->customLabel(),
                                             from->observePlaybacks_, from->playback_);
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::converting(Widget& source) {
    return std::make_shared<HudsonCueWidget>(convertParts(source, staticKind, hudsonCueCustomComponents(), defaultPieces),
                                             Style::cueNumber, QString(), WidgetHudsonObservePlaybacks::single,
                                             QStringLiteral("1"));
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::decode(const nlohmann::ordered_json& object,
                                                         const WidgetMigrationIds& ids,
                                                         std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, hudsonCueCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    const auto observe = decodeObservePlaybacks(object);
    return std::make_shared<HudsonCueWidget>(std::move(parts), style, std::move(label), observe,
                                             decodePlaybackName(object));
}

std::shared_ptr<HudsonCueWidget> HudsonCueWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The oldest form numbers its pieces as this kind does, so they carry
    // over by number; its hold-to-run pieces have no counterpart and are left out.
    const auto& family = hudsonCueCustomComponents();
    std::vector<std::int64_t> pieces;
    std::size_t dropped = 0;
    for (const auto raw : legacy.customStyleComponents) {
        if (family.component(raw))
            pieces.push_back(raw);
        else
            ++dropped;
    }
    if (dropped > 0)
        Log::compositionInfo(fmt::format("Left {} hold-to-run pieces out of the converted automation-cue widget {}",
                                         dropped, legacy.id.toString(QUuid::WithoutBraces).toUpper().toStdString()));
    if (pieces.empty()) pieces = defaultPieces;
    auto observe = WidgetHudsonObservePlaybacks::single;
    QString playback = QStringLiteral("1");
    QString customLabel;
    if (legacy.autoCue) {
        observe = legacy.autoCue->observePlaybacks == LegacyAutoCueWidget::ObservePlaybacks::single
                      ? WidgetHudsonObservePlaybacks::single
                      : WidgetHudsonObservePlaybacks::all;
        playback = legacy.autoCue->playback;
        customLabel = legacy.autoCue->customLabel;
    }
    return std::make_shared<HudsonCueWidget>(legacyParts(legacy, staticKind, preset, family, pieces),
                                             styleFromStored(static_cast<std::int64_t>(legacy.style)),
                                             std::move(customLabel), observe, std::move(playback));
}

nlohmann::ordered_json HudsonCueWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    object["observePlaybacks"] = static_cast<int>(observePlaybacks_);
    object["playback"] = playback_.toStdString();
    return object;
}

std::optional<QString> HudsonCueWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, true);
    return styleParts().formatterText();
}

void HudsonCueWidget::setObservePlaybacks(WidgetHudsonObservePlaybacks observe) {
    changeProperty(observePlaybacks_, observe, &HudsonCueWidget::observePlaybacksChanged);
}

void HudsonCueWidget::setPlayback(const QString& playback) {
    changeProperty(playback_, playback, &HudsonCueWidget::playbackChanged);
}

HudsonHandlerSettings HudsonCueWidget::settingsFor(const WidgetData& data) {
    return {handlerSettings(data),
            observePlaybacks_ == WidgetHudsonObservePlaybacks::single ? std::optional(playback_) : std::nullopt};
}

std::shared_ptr<WidgetHandler> HudsonCueWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                            std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<HudsonCueWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration HudsonCueWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<HudsonCueWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
