#include "families/hudson/widgets/HudsonElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"

namespace kestrin {

namespace {

using Style = HudsonElapsedWidget::Style;
using C = HudsonElapsedCustomComponent;

const std::vector<std::int64_t> defaultPieces{2, 103, 104, 4};

struct StyleRow {
    Style style;
    bool withPlayback;
    C format;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    static const WidgetStyleTable<Style, StyleRow> table({
        {Style::elapsedssff, false, C::ssff},
        {Style::elapsedmmssff, false, C::mmssff},
        {Style::elapsedhhmmssff, false, C::hhmmssff},
        {Style::playbackElapsedssff, true, C::ssff},
        {Style::playbackElapsedmmssff, true, C::mmssff},
        {Style::playbackElapsedhhmmssff, true, C::hhmmssff},
    });
    return table;
}

// The template (tokens) or the subtitle (full labels) of a preset style.
QString compose(const StyleRow& row, bool previous, bool tokens) {
    const auto& family = hudsonElapsedCustomComponents();
    const auto piece = [&](C c) {
        const auto raw = static_cast<std::int64_t>(c);
        return tokens ? formatterToken(raw) : family.component(raw)->label().resolved();
    };
    QString out;
    if (row.withPlayback)
        out += localized("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE") + u' ' + piece(C::playbackNumber) + u' ';
    return out + CueElapsedTextWidget::elapsedTitleText(previous) + piece(row.format);
}

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<HudsonElapsedWidget>(QSizeF(480, 240), &hudsonElapsedCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& HudsonElapsedWidget::allStyles() { return styleTable().styles(); }

Style HudsonElapsedWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::elapsedssff);
}

QString HudsonElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

HudsonElapsedWidget::HudsonElapsedWidget(Parts parts, Style style, QString customLabel, bool previous,
                                         WidgetHudsonObservePlaybacks observe, QString playback)
    : CueElapsedTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), previous, 0,
                           {static_cast<std::int64_t>(C::elapsedTitle), static_cast<std::int64_t>(C::previousTitle)}),
      observePlaybacks_(observe), playback_(std::move(playback)) {
    linkParts();
}

std::shared_ptr<HudsonElapsedWidget> HudsonElapsedWidget::make(bool enabled, std::optional<QPointF> location,
                                                               QSizeF size, WidgetAlignment alignment, bool editable) {
    return std::make_shared<HudsonElapsedWidget>(newParts(staticKind, hudsonElapsedCustomComponents(), defaultPieces,
                                                          enabled, location, size, alignment, editable),
                                                 Style::elapsedssff, QString(), false,
                                                 WidgetHudsonObservePlaybacks::single, QStringLiteral("1"));
}

std::shared_ptr<HudsonElapsedWidget> HudsonElapsedWidget::duplicating(Widget& source, bool enabled,
                                                                      std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<HudsonElapsedWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<HudsonElapsedWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                 from->customLabel(), from->previous(), from->observePlaybacks_,
                                                 from->playback_);
}

std::shared_ptr<HudsonElapsedWidget> HudsonElapsedWidget::converting(Widget& source) {
    return std::make_shared<HudsonElapsedWidget>(
        convertParts(source, staticKind, hudsonElapsedCustomComponents(), defaultPieces), Style::elapsedssff, QString(),
        false, WidgetHudsonObservePlaybacks::single, QStringLiteral("1"));
}

std::shared_ptr<HudsonElapsedWidget> HudsonElapsedWidget::decode(const nlohmann::ordered_json& object,
                                                                 const WidgetMigrationIds& ids,
                                                                 std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, hudsonElapsedCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    const bool previous = decodePrevious(object);
    const auto observe = decodeObservePlaybacks(object);
    return std::make_shared<HudsonElapsedWidget>(std::move(parts), style, std::move(label), previous, observe,
                                                 decodePlaybackName(object));
}

std::shared_ptr<HudsonElapsedWidget> HudsonElapsedWidget::legacy(const LegacyWidget&, ResolutionPreset) {
    return nullptr;
}

nlohmann::ordered_json HudsonElapsedWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeElapsed(object);
    object["observePlaybacks"] = static_cast<int>(observePlaybacks_);
    object["playback"] = playback_.toStdString();
    return object;
}

std::optional<QString> HudsonElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

void HudsonElapsedWidget::setObservePlaybacks(WidgetHudsonObservePlaybacks observe) {
    changeProperty(observePlaybacks_, observe, &HudsonElapsedWidget::observePlaybacksChanged);
}

void HudsonElapsedWidget::setPlayback(const QString& playback) {
    changeProperty(playback_, playback, &HudsonElapsedWidget::playbackChanged);
}

HudsonElapsedHandlerSettings HudsonElapsedWidget::settingsFor(const WidgetData& data) {
    return {{handlerSettings(data),
             observePlaybacks_ == WidgetHudsonObservePlaybacks::single ? std::optional(playback_) : std::nullopt},
            previous()};
}

std::shared_ptr<WidgetHandler> HudsonElapsedWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                                std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<HudsonElapsedWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration HudsonElapsedWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<HudsonElapsedWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
