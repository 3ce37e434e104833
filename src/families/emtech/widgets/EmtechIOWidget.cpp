#include "families/emtech/widgets/EmtechIOWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/emtech/widgets/EmtechIOWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& emtechIOCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_EMTECH_COMPONENT_FULL_NAME_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_NAME_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_NAME_TITLE"},
            {2, S::title, "WIDGET_EMTECH_COMPONENT_FULL_ENABLED_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_ENABLED_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_ENABLED_TITLE"},
            {3, S::data, "WIDGET_EMTECH_COMPONENT_FULL_NAME", "WIDGET_EMTECH_COMPONENT_BRIEF_NAME", ""},
            {4, S::data, "WIDGET_EMTECH_COMPONENT_FULL_ENABLED", "WIDGET_EMTECH_COMPONENT_BRIEF_ENABLED", ""},
            {5, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("EmtechIOCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = EmtechIOWidget::Style;

const std::vector<std::int64_t> defaultPieces{3, 103, 104, 4};

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<EmtechIOWidget>(QSizeF(480, 240), &emtechIOCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& EmtechIOWidget::allStyles() {
    static const std::vector<Style> styles{Style::nameEnabled, Style::enabled, Style::custom};
    return styles;
}

Style EmtechIOWidget::styleFromStored(std::int64_t raw) noexcept { return Style(ioStyleFromStored(raw)); }

QString EmtechIOWidget::subtitle(Style style) {
    return ioSubtitle(static_cast<int>(style), "WIDGET_EMTECH_COMPONENT_FULL_NAME", "WIDGET_EMTECH_COMPONENT_FULL_ENABLED");
}

EmtechIOWidget::EmtechIOWidget(Parts parts, Style style, QString customLabel, std::vector<QString> names)
    : CueIOTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), std::move(names)) {
    linkParts();
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment, bool editable) {
    return std::make_shared<EmtechIOWidget>(newParts(staticKind, emtechIOCustomComponents(), defaultPieces, enabled,
                                                     location, size, alignment, editable),
                                            Style::nameEnabled, QString(), std::vector<QString>{});
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::duplicating(Widget& source, bool enabled,
                                                            std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<EmtechIOWidget*>(&source);
    if (!from) return nullptr;
    auto copy = std::make_shared<EmtechIOWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                 from->customLabel(), from->ioVariableNames());
    copy->copyNamesText(*from);
    return copy;
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::converting(Widget& source) {
    return std::make_shared<EmtechIOWidget>(convertParts(source, staticKind, emtechIOCustomComponents(), defaultPieces),
                                            Style::nameEnabled, QString(), std::vector<QString>{});
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, emtechIOCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    return std::make_shared<EmtechIOWidget>(std::move(parts), style, std::move(label), decodeNames(object));
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }

nlohmann::ordered_json EmtechIOWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    encodeNames(object);
    return object;
}

EmtechIOHandlerSettings EmtechIOWidget::settingsFor(const WidgetData& data) { return {handlerSettings(data), ioVariableNames()}; }

std::shared_ptr<WidgetHandler> EmtechIOWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EmtechIOWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration EmtechIOWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EmtechIOWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
