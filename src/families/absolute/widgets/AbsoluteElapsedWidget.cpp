#include "families/absolute/widgets/AbsoluteElapsedWidget.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"

namespace kestrin {

using ElapsedComponent = AbsoluteElapsedCustomComponent;

const WidgetComponentFamily& absoluteElapsedCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_BRIEF_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE"},
            {51, S::title, "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_BRIEF_PREVIOUS_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE"},
            {2, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_SSFF",
             ""},
            {3, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSS", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSS",
             ""},
            {4, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSSFF", ""},
            {5, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSS",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSS", ""},
            {6, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSSFF", ""},
            {7, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("AbsoluteElapsedCustomComponent", std::move(all));
    }();
    return family;
}

namespace {

using Style = AbsoluteElapsedWidget::Style;

const std::vector<std::int64_t> defaultPieces{1, 103, 104, 2};
const std::vector<std::int64_t> defaultPlaybacks{1, 2, 3, 4};

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<AbsoluteElapsedWidget>(QSizeF(480, 240), &absoluteElapsedCustomComponents());
    e.legacy = nullptr;
    return e;
}
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& AbsoluteElapsedWidget::allStyles() {
    static const std::vector<Style> styles{Style::elapsedssff, Style::elapsedmmssff, Style::elapsedhhmmssff,
                                           Style::custom};
    return styles;
}

Style AbsoluteElapsedWidget::styleFromStored(std::int64_t raw) noexcept { return Style(timeStyleFromStored(raw)); }

QString AbsoluteElapsedWidget::subtitle(Style style, bool previous) {
    return timeStyleSubtitle(static_cast<int>(style), previous);
}

AbsoluteElapsedWidget::AbsoluteElapsedWidget(Parts parts, Style style, QString customLabel, bool previous,
                                             std::vector<std::int64_t> playbacks)
    : CueElapsedTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), previous, 0,
                           {static_cast<std::int64_t>(ElapsedComponent::elapsedTitle),
                            static_cast<std::int64_t>(ElapsedComponent::previousTitle)}),
      playbacks_(std::move(playbacks)), playbacksString_(playbacksText(playbacks_)) {
    linkParts();
}

std::shared_ptr<AbsoluteElapsedWidget> AbsoluteElapsedWidget::make(bool enabled, std::optional<QPointF> location,
                                                                   QSizeF size, WidgetAlignment alignment,
                                                                   bool editable) {
    return std::make_shared<AbsoluteElapsedWidget>(newParts(staticKind, absoluteElapsedCustomComponents(),
                                                            defaultPieces, enabled, location, size, alignment,
                                                            editable),
                                                   Style::elapsedssff, QString(), false, defaultPlaybacks);
}

std::shared_ptr<AbsoluteElapsedWidget> AbsoluteElapsedWidget::duplicating(Widget& source, bool enabled,
                                                                          std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<AbsoluteElapsedWidget*>(&source);
    if (!from) return nullptr;
    auto copy = std::make_shared<AbsoluteElapsedWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                        from->customLabel(), from->previous(), from->playbacks_);
    copy->playbacksString_ = from->playbacksString_;
    return copy;
}

std::shared_ptr<AbsoluteElapsedWidget> AbsoluteElapsedWidget::converting(Widget& source) {
    return std::make_shared<AbsoluteElapsedWidget>(
        convertParts(source, staticKind, absoluteElapsedCustomComponents(), defaultPieces), Style::elapsedssff,
        QString(), false, defaultPlaybacks);
}

std::shared_ptr<AbsoluteElapsedWidget> AbsoluteElapsedWidget::decode(const nlohmann::ordered_json& object,
                                                                     const WidgetMigrationIds& ids,
                                                                     std::optional<ResolutionPreset> preset) {
    auto parts = decodeParts(object, staticKind, ids, preset, absoluteElapsedCustomComponents());
    const Style style = styleFromStored(decodeStyleRaw(object));
    QString label = decodeCustomLabel(object);
    const bool previous = decodePrevious(object);
    return std::make_shared<AbsoluteElapsedWidget>(std::move(parts), style, std::move(label), previous,
                                                   decodePlaybacks(object));
}

std::shared_ptr<AbsoluteElapsedWidget> AbsoluteElapsedWidget::legacy(const LegacyWidget&, ResolutionPreset) {
    return nullptr;
}

nlohmann::ordered_json AbsoluteElapsedWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeElapsed(object);
    object["playbacks"] = playbacks_;
    return object;
}

std::optional<QString> AbsoluteElapsedWidget::makeFormatterText() const {
    using C = ElapsedComponent;
    return timeStyleFormatterText({std::int64_t(C::ssff), std::int64_t(C::mmssff), std::int64_t(C::hhmmssff)});
}

void AbsoluteElapsedWidget::setPlaybacks(const std::vector<std::int64_t>& playbacks) {
    changeProperty(playbacks_, playbacks, &AbsoluteElapsedWidget::playbacksChanged);
}

void AbsoluteElapsedWidget::setPlaybacksString(const QString& text) {
    if (text == playbacksString_) return;
    playbacksString_ = text;
    setPlaybacks(parsePlaybacksText(text));
}

AbsoluteElapsedHandlerSettings AbsoluteElapsedWidget::settingsFor(const WidgetData& data) {
    return {{handlerSettings(data), playbacks_}, previous()};
}

std::shared_ptr<WidgetHandler> AbsoluteElapsedWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                                  std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<AbsoluteElapsedWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration AbsoluteElapsedWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<AbsoluteElapsedWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
