#include "families/eos/widgets/EosCueWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"

namespace kestrin {

using CueComponent = EosCueCustomComponent;

const WidgetComponentFamily& eosCueCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_EOS_COMPONENT_FULL_LIST_TITLE", "WIDGET_EOS_COMPONENT_BRIEF_LIST_TITLE",
             "WIDGET_EOS_COMPONENT_BRIEF_LIST_TITLE"},
            {2, S::title, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", "WIDGET_EOS_COMPONENT_BRIEF_CUE_TITLE",
             "WIDGET_EOS_COMPONENT_BRIEF_CUE_TITLE"},
            {3, S::title, "WIDGET_EOS_COMPONENT_FULL_Q_TITLE", "WIDGET_EOS_COMPONENT_BRIEF_Q_TITLE",
             "WIDGET_EOS_COMPONENT_BRIEF_Q_TITLE"},
            {4, S::data, "WIDGET_EOS_COMPONENT_FULL_LIST_NUMBER", "WIDGET_EOS_COMPONENT_BRIEF_LIST_NUMBER", ""},
            {5, S::data, "WIDGET_EOS_COMPONENT_FULL_CUE_NUMBER", "WIDGET_EOS_COMPONENT_BRIEF_CUE_NUMBER", ""},
            {6, S::data, "WIDGET_EOS_COMPONENT_FULL_CUE_LABEL", "WIDGET_EOS_COMPONENT_BRIEF_CUE_LABEL", ""},
            {7, S::data, "WIDGET_EOS_COMPONENT_FULL_CUE_PROGRESS", "WIDGET_EOS_COMPONENT_BRIEF_CUE_PROGRESS", ""},
            {8, S::data, "WIDGET_EOS_COMPONENT_FULL_CUE_NOTE", "WIDGET_EOS_COMPONENT_BRIEF_CUE_NOTE", ""},
            {9, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL", "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL",
             ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("EosCueCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = EosCueWidget::Style;

const std::vector<std::int64_t> defaultPieces{3, 5, 6, 7};

// The pieces of a preset layout: the full title wording, then the data.
struct StyleRow {
    Style style;
    const char* title; // none for the styles without a title
    bool spaceAfterTitle;
    std::vector<CueComponent> data;
};

const WidgetStyleTable<Style, StyleRow>& styleTable() {
    using C = CueComponent;
    static const WidgetStyleTable<Style, StyleRow> table({
        {Style::cueNumber, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", true, {C::cueNumber}},
        {Style::qNumber, "WIDGET_EOS_COMPONENT_FULL_Q_TITLE", false, {C::cueNumber}},
        {Style::cueNumberLabel, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", true, {C::cueNumber, C::cueLabel}},
        {Style::qNumberLabel, "WIDGET_EOS_COMPONENT_FULL_Q_TITLE", false, {C::cueNumber, C::cueLabel}},
        {Style::cueNumberProgress, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", true, {C::cueNumber, C::cueProgress}},
        {Style::qNumberProgress, "WIDGET_EOS_COMPONENT_FULL_Q_TITLE", false, {C::cueNumber, C::cueProgress}},
        {Style::cueNumberLabelProgress, "WIDGET_EOS_COMPONENT_FULL_CUE_TITLE", true,
         {C::cueNumber, C::cueLabel, C::cueProgress}},
        {Style::qNumberLabelProgress, "WIDGET_EOS_COMPONENT_FULL_Q_TITLE", false,
         {C::cueNumber, C::cueLabel, C::cueProgress}},
        {Style::label, nullptr, false, {C::cueLabel}},
        {Style::progress, nullptr, false, {C::cueProgress}},
        {Style::note, nullptr, false, {C::cueNote}},
    });
    return table;
}

const StyleRow* rowOf(Style style) { return styleTable().row(style); }

// Joins the title and the pieces: each piece gives its full label (subtitle)
// or its token (template), separated by one blank.
QString compose(const StyleRow& row, bool tokens) {
    QString out;
    if (row.title) {
        out = localized(row.title);
        if (row.spaceAfterTitle) out += u' ';
    }
    const auto& family = eosCueCustomComponents();
    for (std::size_t i = 0; i < row.data.size(); ++i) {
        if (i > 0) out += u' ';
        const auto raw = static_cast<std::int64_t>(row.data[i]);
        out += tokens ? formatterToken(raw) : family.component(raw)->label().resolved();
    }
    return out;
}

const WidgetKindRegistry::Registration registration(
    WidgetKindEntry::of<EosCueWidget>(QSizeF(480, 240), &eosCueCustomComponents()));

} // namespace

const std::vector<EosCueWidget::Style>& EosCueWidget::allStyles() {
    return styleTable().styles();
}

EosCueWidget::Style EosCueWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::cueNumber);
}

QString EosCueWidget::subtitle(Style style) {
    if (const auto* row = rowOf(style)) return compose(*row, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

EosCueWidget::EosCueWidget(Parts parts, Style style, QString customLabel, std::int64_t cueList)
    : CueStyledTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), cueList) {
    linkParts();
}

std::shared_ptr<EosCueWidget> EosCueWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                 WidgetAlignment alignment, bool editable) {
    return std::make_shared<EosCueWidget>(newParts(staticKind, eosCueCustomComponents(), defaultPieces, enabled,
                                                   location, size, alignment, editable),
                                          Style::cueNumberLabelProgress, QString(), 1);
}

std::shared_ptr<EosCueWidget> EosCueWidget::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<EosCueWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<EosCueWidget>(duplicateParts(*from, enabled, scale), from->style(), from->customLabel(),
                                          from->cueList());
}

std::shared_ptr<EosCueWidget> EosCueWidget::converting(Widget& source) {
    return std::make_shared<EosCueWidget>(convertParts(source, staticKind, eosCueCustomComponents(), defaultPieces),
                                          Style::cueNumberLabelProgress, QString(), 1);
}

std::shared_ptr<EosCueWidget> EosCueWidget::decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                   std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, eosCueCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    // Older documents may lack the label.
    QString label;
    if (const auto* l = stored::find(object, "customLabel")) label = QString::fromStdString(stored::toString(*l, "customLabel"));
    const auto cueList = stored::toInteger(stored::require(object, "cueList"), "cueList", INT64_MIN, INT64_MAX);
    return std::make_shared<EosCueWidget>(std::move(parts), style, std::move(label), cueList);
}

std::shared_ptr<EosCueWidget> EosCueWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    return std::make_shared<EosCueWidget>(
        legacyParts(legacy, staticKind, preset, eosCueCustomComponents(), legacy.customStyleComponents),
        styleFromStored(static_cast<std::int64_t>(legacy.style)), QString(), legacy.cueList);
}

nlohmann::ordered_json EosCueWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    object["cueList"] = cueList();
    return object;
}

std::optional<QString> EosCueWidget::makeFormatterText() const {
    if (const auto* row = rowOf(style())) return compose(*row, true);
    return customFormatterText(static_cast<std::int64_t>(CueComponent::listNumber));
}

std::shared_ptr<WidgetHandler> EosCueWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                         std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EosCueWidgetHandler>(handlerSettings(data), resolution, std::move(composition));
}

WidgetReconfiguration EosCueWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = handlerSettings(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EosCueWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
