#include "models/layout/widgets/ShowInfoWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

namespace {
const WidgetKindRegistry::Registration registration(WidgetKindEntry::of<ShowInfoWidget>(QSizeF(480, 240), nullptr));
} // namespace

QString showInfoText(const QString& formatterText, const WidgetShowInfo& info) {
    const QString name = info.name.isEmpty() ? QStringLiteral(" ") : info.name;
    const WidgetTextTemplate compiled(formatterText, WidgetTemplateTokens{1, 2});
    return compiled.fill([&](int number) -> std::optional<QString> {
        if (number == 1) return name;
        if (number == 2) return info.numberText;
        return std::nullopt;
    });
}

const std::vector<ShowInfoWidget::Style>& ShowInfoWidget::allStyles() {
    static const std::vector<Style> all{Style::name, Style::nameNumber};
    return all;
}

QString ShowInfoWidget::subtitle(Style style) {
    const QString name = localized("WIDGET_SHOW_INFO_COMPONENT_FULL_NAME");
    if (style == Style::name) return name;
    return name + QLatin1Char(' ') + localized("WIDGET_SHOW_INFO_COMPONENT_FULL_NUMBER");
}

QString ShowInfoWidget::formatterText(Style style) {
    return style == Style::nameNumber ? QStringLiteral("%01 %02") : QStringLiteral("%01");
}

ShowInfoWidget::ShowInfoWidget(Parts parts, Style style) : parts_(std::move(parts)), style_(style) { linkParts(); }

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment, bool editable) {
    const QUuid id = QUuid::createUuid();
    Parts parts;
    parts.common = std::make_unique<WidgetCommon>(id, staticKind, title(staticKind).resolved(), enabled, editable);
    parts.placement = std::make_unique<WidgetPlacement>(id, location, size);
    parts.alignable = std::make_unique<WidgetAlignableCommon>(alignment, WidgetWrapping::overflow);
    parts.format = std::make_unique<WidgetTextFormatCommon>();
    parts.colors = std::make_unique<WidgetTextColorCommon>();
    return std::make_shared<ShowInfoWidget>(std::move(parts), Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<ShowInfoWidget*>(&source);
    if (!from) return nullptr;
    Parts parts;
    parts.common = WidgetCommon::duplicating(from->common(), enabled);
    parts.placement = WidgetPlacement::duplicating(from->placement(), parts.common->id(), scale);
    parts.alignable = WidgetAlignableCommon::copying(*from->parts_.alignable);
    parts.format = WidgetTextFormatCommon::copying(*from->parts_.format);
    parts.colors = WidgetTextColorCommon::copying(*from->parts_.colors);
    return std::make_shared<ShowInfoWidget>(std::move(parts), from->style_);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::converting(Widget& source) {
    Parts parts;
    parts.common = WidgetCommon::converting(source, staticKind, QUuid::createUuid());
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), source.placement().location(),
                                                        source.placement().size());
    parts.alignable = source.alignable() ? WidgetAlignableCommon::copying(*source.alignable())
                                         : std::make_unique<WidgetAlignableCommon>(WidgetAlignment::topLeading,
                                                                                   WidgetWrapping::overflow);
    parts.format = source.textFormat() ? WidgetTextFormatCommon::copying(*source.textFormat())
                                       : std::make_unique<WidgetTextFormatCommon>();
    parts.colors = source.textColor() ? WidgetTextColorCommon::copying(*source.textColor())
                                      : std::make_unique<WidgetTextColorCommon>();
    return std::make_shared<ShowInfoWidget>(std::move(parts), Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    Parts parts;
    parts.common = WidgetCommon::decode(object, staticKind, ids);
    const auto [location, size] = LegacyWidgetPlacement::decode(object, preset);
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), location, size);
    parts.alignable = WidgetAlignableCommon::decode(object);
    parts.format = WidgetTextFormatCommon::decode(object, preset.has_value(), prefixedTextFormatKeys);
    parts.colors = WidgetTextColorCommon::decode(object);
    const auto raw = stored::toInteger(stored::require(object, "style"), "style", INT64_MIN, INT64_MAX);
    return std::make_shared<ShowInfoWidget>(std::move(parts), raw == 2 ? Style::nameNumber : Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    Parts parts;
    parts.common = WidgetCommon::legacy(legacy, staticKind);
    const QSizeF box = legacyLayout(preset).box;
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), legacy.gridLocation(preset, box), box);
    parts.alignable = std::make_unique<WidgetAlignableCommon>(legacy.alignment, WidgetWrapping::overflow);
    parts.format = legacy.textFormat();
    parts.colors = legacy.textColors();
    return std::make_shared<ShowInfoWidget>(std::move(parts), legacy.style == LegacyWidgetStyle::styleB
                                                                  ? Style::nameNumber
                                                                  : Style::name);
}

nlohmann::ordered_json ShowInfoWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    parts_.common->encode(object);
    parts_.placement->encode(object);
    parts_.alignable->encode(object);
    parts_.format->encode(object, prefixedTextFormatKeys);
    parts_.colors->encode(object);
    object["style"] = static_cast<int>(style_);
    return object;
}

void ShowInfoWidget::refreshListSubtitle() { common().setListSubtitle(subtitle(style_)); }

void ShowInfoWidget::setStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    refreshListSubtitle();
    Q_EMIT styleChanged();
    notifyChangeDebounced();
}

ShowInfoWidgetHandlerSettings ShowInfoWidget::handlerSettings(const WidgetData& data) {
    ShowInfoWidgetHandlerSettings settings;
    settings.data = data;
    settings.alignable = alignableData();
    settings.format = *textFormatData();
    settings.colors = *platformColors();
    // Read now: a reconfiguration carries the show as it stood when made.
    if (auto* owner = composition(); owner && owner->portableSettings())
        settings.showInfo = owner->portableSettings()->showInfo();
    return settings;
}

std::shared_ptr<WidgetHandler> ShowInfoWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<ShowInfoWidgetHandler>(handlerSettings(data), resolution, std::move(composition));
}

WidgetReconfiguration ShowInfoWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = handlerSettings(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<ShowInfoWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

ShowInfoWidgetHandler::ShowInfoWidgetHandler(const ShowInfoWidgetHandlerSettings& settings,
                                             const Resolution& resolution,
                                             std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)) {
    apply(settings, resolution);
}

void ShowInfoWidgetHandler::apply(const ShowInfoWidgetHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors);
    // No waiting text: the show's identity is known at once.
    setText(showInfoText(settings.format.formatterText.value_or(QString()), settings.showInfo));
}

void ShowInfoWidgetHandler::configure(const ShowInfoWidgetHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
    render();
}

void ShowInfoWidgetHandler::refreshConnectionCondition() { render(); }

} // namespace kestrin
