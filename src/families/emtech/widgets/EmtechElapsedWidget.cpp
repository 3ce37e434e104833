#include "families/emtech/widgets/EmtechElapsedWidget.h"

#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"

namespace kestrin {

using ElapsedComponent = EmtechElapsedCustomComponent;

const WidgetComponentFamily& emtechElapsedCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_PLAYER_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_TITLE"},
            {2, S::title, "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_BRIEF_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE"},
            {51, S::title, "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_BRIEF_PREVIOUS_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE"},
            {3, S::data, "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_NUMBER", "WIDGET_EMTECH_COMPONENT_BRIEF_PLAYER_NUMBER", ""},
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
            {9, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("EmtechElapsedCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = EmtechElapsedWidget::Style;

const std::vector<std::int64_t> defaultPieces{2, 103, 104, 4};

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<EmtechElapsedWidget>(QSizeF(480, 240), &emtechElapsedCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& EmtechElapsedWidget::allStyles() {
    static const std::vector<Style> styles{Style::elapsedssff, Style::elapsedmmssff, Style::elapsedhhmmssff,
                                           Style::custom};
    return styles;
}

Style EmtechElapsedWidget::styleFromStored(std::int64_t raw) noexcept { return Style(timeStyleFromStored(raw)); }

QString EmtechElapsedWidget::subtitle(Style style, bool previous) {
    return timeStyleSubtitle(static_cast<int>(style), previous);
}

EmtechElapsedWidget::EmtechElapsedWidget(Parts parts, Style style, QString customLabel, bool previous,
                                         WidgetEmtechCueData emtech)
    : CueElapsedTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), previous, 0,
                           {static_cast<std::int64_t>(ElapsedComponent::elapsedTitle),
                            static_cast<std::int64_t>(ElapsedComponent::previousTitle)}),
      emtech_(emtech) {
    linkParts();
}

std::shared_ptr<EmtechElapsedWidget> EmtechElapsedWidget::make(bool enabled, std::optional<QPointF> location,
                                                               QSizeF size, WidgetAlignment alignment, bool editable) {
    return std::make_shared<EmtechElapsedWidget>(newParts(staticKind, emtechElapsedCustomComponents(), defaultPieces,
                                                          enabled, location, size, alignment, editable),
                                                 Style::elapsedssff, QString(), false, WidgetEmtechCueData{});
}

std::shared_ptr<EmtechElapsedWidget> EmtechElapsedWidget::duplicating(Widget& source, bool enabled,
                                                                      std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<EmtechElapsedWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<EmtechElapsedWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                 from->customLabel(), from->previous(), from->emtech_);
}

std::shared_ptr<EmtechElapsedWidget> EmtechElapsedWidget::converting(Widget& source) {
    return std::make_shared<EmtechElapsedWidget>(
        convertParts(source, staticKind, emtechElapsedCustomComponents(), defaultPieces), Style::elapsedssff,
        QString(), false, WidgetEmtechCueData{});
}

std::shared_ptr<EmtechElapsedWidget> EmtechElapsedWidget::decode(const nlohmann::ordered_json& object,
                                                                 const WidgetMigrationIds& ids,
                                                                 std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, emtechElapsedCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    const bool previous = decodePrevious(object);
    return std::make_shared<EmtechElapsedWidget>(std::move(parts), style, std::move(label), previous,
                                                 decodeEmtechCueData(object));
}

std::shared_ptr<EmtechElapsedWidget> EmtechElapsedWidget::legacy(const LegacyWidget&, ResolutionPreset) {
    return nullptr;
}

nlohmann::ordered_json EmtechElapsedWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeElapsed(object);
    encodeEmtechCueData(emtech_, object);
    return object;
}

std::optional<QString> EmtechElapsedWidget::makeFormatterText() const {
    using C = ElapsedComponent;
    return timeStyleFormatterText({std::int64_t(C::ssff), std::int64_t(C::mmssff), std::int64_t(C::hhmmssff)});
}

void EmtechElapsedWidget::setObservePlaybacks(WidgetEmtechObservePlaybacks observe) {
    changeProperty(emtech_.observePlaybacks, observe, &EmtechElapsedWidget::observePlaybacksChanged);
}

void EmtechElapsedWidget::setPlayback(std::int64_t playback) {
    changeProperty(emtech_.playback, playback, &EmtechElapsedWidget::playbackChanged);
}

EmtechElapsedHandlerSettings EmtechElapsedWidget::settingsFor(const WidgetData& data) {
    return {{elapsedHandlerSettings(data), emtech_}, previous()};
}

std::shared_ptr<WidgetHandler> EmtechElapsedWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                                std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EmtechElapsedWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration EmtechElapsedWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EmtechElapsedWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
