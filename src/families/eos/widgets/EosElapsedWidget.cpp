#include "families/eos/widgets/EosElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/eos/widgets/EosElapsedWidgetHandler.h"

namespace kestrin {

using ElapsedComponent = EosElapsedCustomComponent;

const WidgetComponentFamily& eosElapsedCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_EOS_COMPONENT_FULL_LIST_TITLE", "WIDGET_EOS_COMPONENT_BRIEF_LIST_TITLE",
             "WIDGET_EOS_COMPONENT_FULL_LIST_TITLE"},
            {2, S::title, "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_BRIEF_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE"},
            {52, S::title, "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_BRIEF_PREVIOUS_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE"},
            {3, S::data, "WIDGET_EOS_COMPONENT_FULL_LIST_NUMBER", "WIDGET_EOS_COMPONENT_BRIEF_LIST_NUMBER", ""},
            {4, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_SSFF",
             ""},
            {5, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSS", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSS",
             ""},
            {6, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSSFF", ""},
            {7, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSS",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSS", ""},
            {8, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSSFF", ""},
            {9, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL", "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL",
             ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("EosElapsedCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = EosElapsedWidget::Style;

const std::vector<std::int64_t> defaultPieces{2, 103, 104, 4};

struct StyleRow {
    Style style;
    bool withList;
    ElapsedComponent format;
    const char* formatLabel;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    using C = ElapsedComponent;
    static const WidgetStyleTable<Style, StyleRow> table({
        {Style::elapsedssff, false, C::ssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"},
        {Style::elapsedmmssff, false, C::mmssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"},
        {Style::elapsedhhmmssff, false, C::hhmmssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF"},
        {Style::listElapsedssff, true, C::ssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"},
        {Style::listElapsedmmssff, true, C::mmssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"},
        {Style::listElapsedhhmmssff, true, C::hhmmssff, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF"},
    });
    return table;
}

const StyleRow* rowOf(Style style) { return styleTable().row(style); }

Style legacyStyle(LegacyWidgetStyle style) {
    switch (style) {
    case LegacyWidgetStyle::styleB: return Style::elapsedmmssff;
    case LegacyWidgetStyle::styleC: return Style::elapsedhhmmssff;
    case LegacyWidgetStyle::styleD: return Style::listElapsedssff;
    case LegacyWidgetStyle::styleE: return Style::listElapsedmmssff;
    // The older form's sixth style showed seconds, not hours.
    case LegacyWidgetStyle::styleF: return Style::listElapsedssff;
    case LegacyWidgetStyle::custom: return Style::custom;
    default: return Style::elapsedssff;
    }
}

const WidgetKindRegistry::Registration registration(
    WidgetKindEntry::of<EosElapsedWidget>(QSizeF(480, 240), &eosElapsedCustomComponents()));

} // namespace

const std::vector<EosElapsedWidget::Style>& EosElapsedWidget::allStyles() {
    return styleTable().styles();
}

EosElapsedWidget::Style EosElapsedWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::elapsedssff);
}

QString EosElapsedWidget::subtitle(Style style, bool previous) {
    const auto* row = rowOf(style);
    if (!row) return localized("WIDGET_COMMON_STYLE_CUSTOM");
    QString out;
    if (row->withList) out = localized("WIDGET_EOS_COMPONENT_FULL_LIST_NUMBER") + u' ';
    return out + elapsedTitleText(previous) + localized(row->formatLabel);
}

EosElapsedWidget::EosElapsedWidget(Parts parts, Style style, QString customLabel, bool previous, std::int64_t cueList)
    : CueElapsedTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), previous, cueList,
                           {static_cast<std::int64_t>(ElapsedComponent::elapsedTitle),
                            static_cast<std::int64_t>(ElapsedComponent::previousTitle)}) {
    linkParts();
}

std::shared_ptr<EosElapsedWidget> EosElapsedWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                         WidgetAlignment alignment, bool editable) {
    return std::make_shared<EosElapsedWidget>(newParts(staticKind, eosElapsedCustomComponents(), defaultPieces,
                                                       enabled, location, size, alignment, editable),
                                              Style::elapsedssff, QString(), false, 1);
}

std::shared_ptr<EosElapsedWidget> EosElapsedWidget::duplicating(Widget& source, bool enabled,
                                                                std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<EosElapsedWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<EosElapsedWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                              from->customLabel(), from->previous(), from->cueList());
}

std::shared_ptr<EosElapsedWidget> EosElapsedWidget::converting(Widget& source) {
    return std::make_shared<EosElapsedWidget>(
        convertParts(source, staticKind, eosElapsedCustomComponents(), defaultPieces), Style::elapsedssff, QString(),
        false, 1);
}

std::shared_ptr<EosElapsedWidget> EosElapsedWidget::decode(const nlohmann::ordered_json& object,
                                                           const WidgetMigrationIds& ids,
                                                           std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, eosElapsedCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    const bool previous = decodePrevious(object);
    const auto cueList = stored::toInteger(stored::require(object, "cueList"), "cueList", INT64_MIN, INT64_MAX);
    return std::make_shared<EosElapsedWidget>(std::move(parts), style, std::move(label), previous, cueList);
}

std::shared_ptr<EosElapsedWidget> EosElapsedWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The older form's own pieces are not taken over.
    return std::make_shared<EosElapsedWidget>(
        legacyParts(legacy, staticKind, preset, eosElapsedCustomComponents(), defaultPieces), legacyStyle(legacy.style),
        QString(), false, legacy.cueList);
}

nlohmann::ordered_json EosElapsedWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeElapsed(object);
    object["cueList"] = cueList();
    return object;
}

std::optional<QString> EosElapsedWidget::makeFormatterText() const {
    if (const auto* row = rowOf(style())) {
        QString out;
        if (row->withList) {
            out = localized("WIDGET_EOS_COMPONENT_FULL_LIST_TITLE") + u' ' + QString::number(cueList()) + u' ';
        }
        return out + elapsedTitleText(previous()) + formatterToken(static_cast<std::int64_t>(row->format));
    }
    return customFormatterText(static_cast<std::int64_t>(ElapsedComponent::listNumber));
}

std::shared_ptr<WidgetHandler> EosElapsedWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                             std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EosElapsedWidgetHandler>(elapsedHandlerSettings(data), resolution, std::move(composition));
}

WidgetReconfiguration EosElapsedWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = elapsedHandlerSettings(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EosElapsedWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
