#include "families/absolute/widgets/AbsoluteIOWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& absoluteIOCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_ABSOLUTE_COMPONENT_FULL_NAME_TITLE", "WIDGET_ABSOLUTE_COMPONENT_BRIEF_NAME_TITLE",
             "WIDGET_ABSOLUTE_COMPONENT_FULL_NAME_TITLE"},
            {2, S::title, "WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED_TITLE",
             "WIDGET_ABSOLUTE_COMPONENT_BRIEF_ENABLED_TITLE", "WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED_TITLE"},
            {3, S::data, "WIDGET_ABSOLUTE_COMPONENT_FULL_NAME", "WIDGET_ABSOLUTE_COMPONENT_BRIEF_NAME", ""},
            {4, S::data, "WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED", "WIDGET_ABSOLUTE_COMPONENT_BRIEF_ENABLED", ""},
            {5, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("AbsoluteIOCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = AbsoluteIOWidget::Style;

const std::vector<std::int64_t> defaultPieces{3, 103, 104, 4};

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<AbsoluteIOWidget>(QSizeF(480, 240), &absoluteIOCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& AbsoluteIOWidget::allStyles() {
    static const std::vector<Style> styles{Style::nameEnabled, Style::enabled, Style::custom};
    return styles;
}

Style AbsoluteIOWidget::styleFromStored(std::int64_t raw) noexcept { return Style(ioStyleFromStored(raw)); }

QString AbsoluteIOWidget::subtitle(Style style) {
    return ioSubtitle(static_cast<int>(style), "WIDGET_ABSOLUTE_COMPONENT_FULL_NAME",
                      "WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED");
}

AbsoluteIOWidget::AbsoluteIOWidget(Parts parts, Style style, QString customLabel, std::vector<QString> names)
    : CueIOTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), std::move(names)) {
    linkParts();
}

std::shared_ptr<AbsoluteIOWidget> AbsoluteIOWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                         WidgetAlignment alignment, bool editable) {
    return std::make_shared<AbsoluteIOWidget>(newParts(staticKind, absoluteIOCustomComponents(), defaultPieces,
                                                       enabled, location, size, alignment, editable),
                                              Style::nameEnabled, QString(), std::vector<QString>{});
}

std::shared_ptr<AbsoluteIOWidget> AbsoluteIOWidget::duplicating(Widget& source, bool enabled,
                                                                std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<AbsoluteIOWidget*>(&source);
    if (!from) return nullptr;
    auto copy = std::make_shared<AbsoluteIOWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                   from->customLabel(), from->ioVariableNames());
    copy->copyNamesText(*from);
    return copy;
}

std::shared_ptr<AbsoluteIOWidget> AbsoluteIOWidget::converting(Widget& source) {
    return std::make_shared<AbsoluteIOWidget>(convertParts(source, staticKind, absoluteIOCustomComponents(),
                                                           defaultPieces),
                                              Style::nameEnabled, QString(), std::vector<QString>{});
}

std::shared_ptr<AbsoluteIOWidget> AbsoluteIOWidget::decode(const nlohmann::ordered_json& object,
                                                           const WidgetMigrationIds& ids,
                                                           std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, absoluteIOCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label;
    if (const auto* l = stored::find(object, "customLabel", true))
        label = QString::fromStdString(stored::toString(*l, "customLabel"));
    return std::make_shared<AbsoluteIOWidget>(std::move(parts), style, std::move(label), decodeNames(object));
}

std::shared_ptr<AbsoluteIOWidget> AbsoluteIOWidget::legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }

nlohmann::ordered_json AbsoluteIOWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    encodeNames(object);
    return object;
}

AbsoluteIOHandlerSettings AbsoluteIOWidget::settingsFor(const WidgetData& data) {
    return {handlerSettings(data), ioVariableNames()};
}

std::shared_ptr<WidgetHandler> AbsoluteIOWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                             std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<AbsoluteIOWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration AbsoluteIOWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<AbsoluteIOWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
