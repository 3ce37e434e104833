#include "families/emtech/widgets/EmtechCueWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

namespace {

using Style = EmtechCueWidget::Style;
using C = EmtechCueCustomComponent;

const std::vector<std::int64_t> defaultPieces{1, 104, 6, 104, 7, 104, 8};

struct StyleRow {
    Style style;
    const char* title;
    bool spaceAfterTitle;
    std::vector<C> data;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    static const WidgetStyleTable<Style, StyleRow> table({
        {Style::cueNumberStatus, "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE", true, {C::cueNumber, C::status}},
        {Style::qNumberStatus, "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE", false, {C::cueNumber, C::status}},
        {Style::cueNumberLabelStatus, "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE", true,
         {C::cueNumber, C::cueLabel, C::status}},
        {Style::qNumberLabelStatus, "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE", false,
         {C::cueNumber, C::cueLabel, C::status}},
    });
    return table;
}

QString compose(const StyleRow& row, bool tokens) {
    std::vector<std::int64_t> pieces;
    for (const auto piece : row.data) pieces.push_back(static_cast<std::int64_t>(piece));
    return CueStyledTextWidget::composePreset(emtechCueCustomComponents(), row.title, row.spaceAfterTitle, pieces, tokens);
}

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<EmtechCueWidget>(QSizeF(480, 240), &emtechCueCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& EmtechCueWidget::allStyles() { return styleTable().styles(); }

Style EmtechCueWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::cueNumberStatus);
}

QString EmtechCueWidget::subtitle(Style style) {
    if (const auto* row = styleTable().row(style)) return compose(*row, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

EmtechCueWidget::EmtechCueWidget(Parts parts, Style style, QString customLabel, WidgetEmtechCueData emtech)
    : CueStyledTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), 0), emtech_(emtech) {
    linkParts();
}

std::shared_ptr<EmtechCueWidget> EmtechCueWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                       WidgetAlignment alignment, bool editable) {
    return std::make_shared<EmtechCueWidget>(newParts(staticKind, emtechCueCustomComponents(), defaultPieces, enabled,
                                                      location, size, alignment, editable),
                                             Style::cueNumberStatus, QString(), WidgetEmtechCueData{});
}

std::shared_ptr<EmtechCueWidget> EmtechCueWidget::duplicating(Widget& source, bool enabled,
                                                              std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<EmtechCueWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<EmtechCueWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                             from->customLabel(), from->emtech_);
}

std::shared_ptr<EmtechCueWidget> EmtechCueWidget::converting(Widget& source) {
    return std::make_shared<EmtechCueWidget>(
        convertParts(source, staticKind, emtechCueCustomComponents(), defaultPieces), Style::cueNumberStatus,
        QString(), WidgetEmtechCueData{});
}

std::shared_ptr<EmtechCueWidget> EmtechCueWidget::decode(const nlohmann::ordered_json& object,
                                                         const WidgetMigrationIds& ids,
                                                         std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, emtechCueCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    return std::make_shared<EmtechCueWidget>(std::move(parts), style, std::move(label), decodeEmtechCueData(object));
}

std::shared_ptr<EmtechCueWidget> EmtechCueWidget::legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }

nlohmann::ordered_json EmtechCueWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    encodeEmtechCueData(emtech_, object);
    return object;
}

std::optional<QString> EmtechCueWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, true);
    return styleParts().formatterText();
}

void EmtechCueWidget::setObservePlaybacks(WidgetEmtechObservePlaybacks observe) {
    changeProperty(emtech_.observePlaybacks, observe, &EmtechCueWidget::observePlaybacksChanged);
}

void EmtechCueWidget::setPlayback(std::int64_t playback) {
    changeProperty(emtech_.playback, playback, &EmtechCueWidget::playbackChanged);
}

EmtechCueHandlerSettings EmtechCueWidget::settingsFor(const WidgetData& data) { return {handlerSettings(data), emtech_}; }

std::shared_ptr<WidgetHandler> EmtechCueWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                            std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EmtechCueWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration EmtechCueWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EmtechCueWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
