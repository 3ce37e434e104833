#include "families/datetime/widgets/DateTimeWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/datetime/widgets/DateTimeWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& dateTimeCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        // The value of each piece is its pattern text.
        std::vector<WidgetCustomComponent> all{
            {1, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_YYYY", "WIDGET_DATE_TIME_COMPONENT_BRIEF_YYYY", "yyyy"},
            {2, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_YY", "WIDGET_DATE_TIME_COMPONENT_BRIEF_YY", "yy"},
            {3, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_MMM", "WIDGET_DATE_TIME_COMPONENT_BRIEF_MMM", "MM"},
            {4, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_DD", "WIDGET_DATE_TIME_COMPONENT_BRIEF_DD", "dd"},
            {5, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_HHMMSS24", "WIDGET_DATE_TIME_COMPONENT_BRIEF_HHMMSS24",
             "HH:mm:ss"},
            {6, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_HHMMSS12", "WIDGET_DATE_TIME_COMPONENT_BRIEF_HHMMSS12",
             "h:mm:ss"},
            {7, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_HHMM24", "WIDGET_DATE_TIME_COMPONENT_BRIEF_HHMM24", "HH:mm"},
            {8, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_HHMM12", "WIDGET_DATE_TIME_COMPONENT_BRIEF_HHMM12", "h:mm"},
            {9, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_MM", "WIDGET_DATE_TIME_COMPONENT_BRIEF_MM", "mm"},
            {10, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_SS", "WIDGET_DATE_TIME_COMPONENT_BRIEF_SS", "ss"},
            {11, S::data, "WIDGET_DATE_TIME_COMPONENT_FULL_FF", "WIDGET_DATE_TIME_COMPONENT_BRIEF_FF", "SS"},
        };
        for (auto& d : WidgetComponentFamily::delimiters(false)) all.push_back(std::move(d));
        return WidgetComponentFamily("DateTimeCustomComponent", std::move(all),
                                     [](const WidgetCustomComponent& c) { return QString::fromStdString(c.value); });
    }();
    return family;
}

namespace {

using Style = DateTimeWidget::Style;

// dd - MM - yy, a space, then h:mm:ss.
const std::vector<std::int64_t> defaultPieces{4, 101, 3, 101, 2, 104, 6};

struct StyleRow {
    Style style;
    const char* pattern;
    const char* subtitleKey;
};

const std::vector<StyleRow>& styleRows() {
    static const std::vector<StyleRow> rows{
        {Style::ddmmyy_hhmmssff24, "dd-MM-yy HH:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_DDMMYY_HHMMSSFF24"},
        {Style::ddmmyyyy_hhmmssff24, "dd-MM-yyyy HH:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_DDMMYYYY_HHMMSSFF24"},
        {Style::mmddyy_hhmmssff24, "MM-dd-yy HH:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_MMDDYY_HHMMSSFF24"},
        {Style::mmddyyyy_hhmmssff24, "MM-dd-yyyy HH:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_MMDDYYYY_HHMMSSFF24"},
        {Style::ddmmyy_hhmmssff12, "dd-MM-yy h:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_DDMMYY_HHMMSSFF12"},
        {Style::ddmmyyyy_hhmmssff12, "dd-MM-yyyy h:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_DDMMYYYY_HHMMSSFF12"},
        {Style::mmddyy_hhmmssff12, "MM-dd-yy h:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_MMDDYY_HHMMSSFF12"},
        {Style::mmddyyyy_hhmmssff12, "MM-dd-yyyy h:mm:ss.SS", "WIDGET_DATE_TIME_STYLE_MMDDYYYY_HHMMSSFF12"},
    };
    return rows;
}

const StyleRow* rowOf(Style style) {
    for (const auto& row : styleRows())
        if (row.style == style) return &row;
    return nullptr;
}

Style legacyStyle(LegacyWidgetStyle style) {
    switch (style) {
    case LegacyWidgetStyle::styleA: return Style::ddmmyy_hhmmssff24;
    case LegacyWidgetStyle::styleB: return Style::ddmmyyyy_hhmmssff24;
    case LegacyWidgetStyle::styleC: return Style::mmddyy_hhmmssff24;
    case LegacyWidgetStyle::styleD: return Style::mmddyyyy_hhmmssff24;
    case LegacyWidgetStyle::styleE: return Style::ddmmyy_hhmmssff12;
    case LegacyWidgetStyle::styleF: return Style::ddmmyyyy_hhmmssff12;
    case LegacyWidgetStyle::styleG: return Style::mmddyy_hhmmssff12;
    case LegacyWidgetStyle::styleH: return Style::mmddyyyy_hhmmssff12;
    case LegacyWidgetStyle::custom: return Style::custom;
    default: return Style::ddmmyy_hhmmssff24;
    }
}

std::unique_ptr<WidgetCustomStyleCommon> customStyleOf(const std::vector<std::int64_t>& pieces) {
    const auto& family = dateTimeCustomComponents();
    return std::make_unique<WidgetCustomStyleCommon>(family, WidgetCustomComponentWrapper::wrapAll(family, pieces));
}

const WidgetKindRegistry::Registration registration(
    WidgetKindEntry::of<DateTimeWidget>(WidgetKindEntry::usualDefaultSize, &dateTimeCustomComponents()));

} // namespace

const std::vector<DateTimeWidget::Style>& DateTimeWidget::allStyles() {
    static const std::vector<Style> all = [] {
        std::vector<Style> styles;
        for (const auto& row : styleRows()) styles.push_back(row.style);
        styles.push_back(Style::custom);
        return styles;
    }();
    return all;
}

DateTimeWidget::Style DateTimeWidget::styleFromStored(std::int64_t raw) noexcept {
    for (auto style : allStyles())
        if (static_cast<std::int64_t>(style) == raw) return style;
    return Style::ddmmyy_hhmmssff12;
}

QString DateTimeWidget::subtitle(Style style) {
    if (const auto* row = rowOf(style)) return localized(row->subtitleKey);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

QString DateTimeWidget::pattern(Style style) {
    if (const auto* row = rowOf(style)) return QString::fromLatin1(row->pattern);
    return {};
}

DateTimeWidget::DateTimeWidget(Parts parts, Style style) : parts_(std::move(parts)), style_(style) { linkParts(); }

std::shared_ptr<DateTimeWidget> DateTimeWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment, bool editable) {
    return std::make_shared<DateTimeWidget>(
        Parts{WidgetTextParts::fresh(staticKind, enabled, location, size, alignment, editable), customStyleOf(defaultPieces)},
        Style::ddmmyy_hhmmssff12);
}

std::shared_ptr<DateTimeWidget> DateTimeWidget::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<DateTimeWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<DateTimeWidget>(Parts{WidgetTextParts::duplicating(*from, enabled, scale),
                                                  WidgetCustomStyleCommon::copying(*from->parts_.customStyle)},
                                            from->style_);
}

std::shared_ptr<DateTimeWidget> DateTimeWidget::converting(Widget& source) {
    return std::make_shared<DateTimeWidget>(
        Parts{WidgetTextParts::converting(source, staticKind), customStyleOf(defaultPieces)}, Style::ddmmyy_hhmmssff12);
}

std::shared_ptr<DateTimeWidget> DateTimeWidget::decode(const nlohmann::ordered_json& object,
                                                       const WidgetMigrationIds& ids,
                                                       std::optional<ResolutionPreset> preset) {
    Parts parts{WidgetTextParts::decode(object, staticKind, ids, preset), nullptr};
    parts.customStyle = WidgetCustomStyleCommon::decode(object, dateTimeCustomComponents());
    const Style style =
        styleFromStored(stored::toInteger(stored::require(object, "style"), "style", INT64_MIN, INT64_MAX));
    return std::make_shared<DateTimeWidget>(std::move(parts), style);
}

std::shared_ptr<DateTimeWidget> DateTimeWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The older form's pieces were read as date/time pieces already.
    return std::make_shared<DateTimeWidget>(
        Parts{WidgetTextParts::legacy(legacy, staticKind, preset), customStyleOf(legacy.customStyleComponents)},
        legacyStyle(legacy.style));
}

nlohmann::ordered_json DateTimeWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    parts_.text.encode(object);
    parts_.customStyle->encode(object);
    object["style"] = static_cast<int>(style_);
    return object;
}

std::optional<QString> DateTimeWidget::makeFormatterText() const {
    if (style_ != Style::custom) return pattern(style_);
    QString text;
    for (const auto& piece : parts_.customStyle->components()) {
        if (!text.isEmpty()) text += QChar(pieceSeparator);
        text += piece.formatterValue;
    }
    return text;
}

void DateTimeWidget::refreshListSubtitle() {
    common().setListSubtitle(style_ == Style::custom ? parts_.customStyle->subtitle() : subtitle(style_));
}

void DateTimeWidget::setStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    refreshListSubtitle();
    Q_EMIT styleChanged();
    notifyChangeDebounced();
}

DateTimeWidgetHandlerSettings DateTimeWidget::handlerSettings(const WidgetData& data) {
    DateTimeWidgetHandlerSettings settings;
    settings.data = data;
    settings.alignable = alignableData();
    settings.format = *textFormatData();
    settings.colors = *platformColors();
    return settings;
}

std::shared_ptr<WidgetHandler> DateTimeWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<DateTimeWidgetHandler>(handlerSettings(data), resolution, std::move(composition));
}

WidgetReconfiguration DateTimeWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [settings = handlerSettings(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<DateTimeWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
