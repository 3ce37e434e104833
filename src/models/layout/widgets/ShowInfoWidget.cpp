#include "models/layout/widgets/ShowInfoWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

namespace {
const WidgetKindRegistry::Registration
    registration(WidgetKindEntry::of<ShowInfoWidget>(WidgetKindEntry::usualDefaultSize, nullptr));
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
    return std::make_shared<ShowInfoWidget>(Parts::fresh(staticKind, enabled, location, size, alignment, editable),
                                            Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<ShowInfoWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<ShowInfoWidget>(Parts::duplicating(*from, enabled, scale), from->style_);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::converting(Widget& source) {
    return std::make_shared<ShowInfoWidget>(Parts::converting(source, staticKind), Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset) {
    auto parts = Parts::decode(object, staticKind, ids, preset);
    const auto raw = stored::toInteger(stored::require(object, "style"), "style", INT64_MIN, INT64_MAX);
    return std::make_shared<ShowInfoWidget>(std::move(parts), raw == 2 ? Style::nameNumber : Style::name);
}

std::shared_ptr<ShowInfoWidget> ShowInfoWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    return std::make_shared<ShowInfoWidget>(Parts::legacy(legacy, staticKind, preset),
                                            legacy.style == LegacyWidgetStyle::styleB ? Style::nameNumber
                                                                                      : Style::name);
}

nlohmann::ordered_json ShowInfoWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    parts_.encode(object);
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
