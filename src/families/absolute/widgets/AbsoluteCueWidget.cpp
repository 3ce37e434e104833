#include "families/absolute/widgets/AbsoluteCueWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"

namespace kestrin {

namespace {

using Style = AbsoluteCueWidget::Style;
using C = AbsoluteCueCustomComponent;

const std::vector<std::int64_t> defaultPieces{1, 104, 3, 104, 4, 104, 5};
const std::vector<std::int64_t> defaultPlaybacks{1, 2, 3, 4};

struct StyleRow {
    Style style;
    const char* title;
    bool spaceAfterTitle;
    std::vector<C> data;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    static const WidgetStyleTable<Style, StyleRow> table({
        {Style::currentCueNumberPlaybacks, "WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE", true,
         {C::currentCueNumber, C::playbackStates}},
        {Style::currentQNumberPlaybacks, "WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE", false,
         {C::currentCueNumber, C::playbackStates}},
        {Style::currentCueNumberLabelPlaybacks, "WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE", true,
         {C::currentCueNumber, C::currentCueLabel, C::playbackStates}},
        {Style::currentQNumberLabelPlaybacks, "WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE", false,
         {C::currentCueNumber, C::currentCueLabel, C::playbackStates}},
    });
    return table;
}

QString compose(const StyleRow& row, bool tokens) {
    std::vector<std::int64_t> pieces;
    for (const auto piece : row.data) pieces.push_back(static_cast<std::int64_t>(piece));
    return CueStyledTextWidget::composePreset(absoluteCueCustomComponents(), row.title, row.spaceAfterTitle, pieces, tokens);
}

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<AbsoluteCueWidget>(QSizeF(480, 240), &absoluteCueCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& AbsoluteCueWidget::allStyles() { return styleTable().styles(); }

Style AbsoluteCueWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::currentCueNumberPlaybacks);
}

QString AbsoluteCueWidget::subtitle(Style style) {
    if (const auto* row = styleTable().row(style)) return compose(*row, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

AbsoluteCueWidget::AbsoluteCueWidget(Parts parts, Style style, QString customLabel, std::vector<std::int64_t> playbacks)
    : CueStyledTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), 0), playbacks_(std::move(playbacks)),
      playbacksString_(playbacksText(playbacks_)) {
    linkParts();
}

std::shared_ptr<AbsoluteCueWidget> AbsoluteCueWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                           WidgetAlignment alignment, bool editable) {
    return std::make_shared<AbsoluteCueWidget>(newParts(staticKind, absoluteCueCustomComponents(), defaultPieces,
                                                        enabled, location, size, alignment, editable),
                                               Style::currentCueNumberPlaybacks, QString(), defaultPlaybacks);
}

std::shared_ptr<AbsoluteCueWidget> AbsoluteCueWidget::duplicating(Widget& source, bool enabled,
                                                                  std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<AbsoluteCueWidget*>(&source);
    if (!from) return nullptr;
    auto copy = std::make_shared<AbsoluteCueWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                    from->customLabel(), from->playbacks_);
    copy->playbacksString_ = from->playbacksString_;
    return copy;
}

std::shared_ptr<AbsoluteCueWidget> AbsoluteCueWidget::converting(Widget& source) {
    return std::make_shared<AbsoluteCueWidget>(convertParts(source, staticKind, absoluteCueCustomComponents(),
                                                            defaultPieces),
                                               Style::currentCueNumberPlaybacks, QString(), defaultPlaybacks);
}

std::shared_ptr<AbsoluteCueWidget> AbsoluteCueWidget::decode(const nlohmann::ordered_json& object,
                                                             const WidgetMigrationIds& ids,
                                                             std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, absoluteCueCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    return std::make_shared<AbsoluteCueWidget>(std::move(parts), style, std::move(label), decodePlaybacks(object));
}

std::shared_ptr<AbsoluteCueWidget> AbsoluteCueWidget::legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }

nlohmann::ordered_json AbsoluteCueWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    object["playbacks"] = playbacks_;
    return object;
}

std::optional<QString> AbsoluteCueWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, true);
    return styleParts().formatterText();
}

void AbsoluteCueWidget::setPlaybacks(const std::vector<std::int64_t>& playbacks) {
    changeProperty(playbacks_, playbacks, &AbsoluteCueWidget::playbacksChanged);
}

void AbsoluteCueWidget::setPlaybacksString(const QString& text) {
    if (text == playbacksString_) return;
    playbacksString_ = text;
    setPlaybacks(parsePlaybacksText(text));
}

AbsoluteCueHandlerSettings AbsoluteCueWidget::settingsFor(const WidgetData& data) {
    return {handlerSettings(data), playbacks_};
}

std::shared_ptr<WidgetHandler> AbsoluteCueWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                              std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<AbsoluteCueWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration AbsoluteCueWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<AbsoluteCueWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
