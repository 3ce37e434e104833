#include "families/qlab/widgets/QLabActiveWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kestrin {

namespace {

using C = QLabActiveCustomComponent;
using Sort = WidgetCustomComponent::Sort;

WidgetCustomComponent piece(C raw, Sort sort, const char* full, const char* brief) {
    return {static_cast<std::int64_t>(raw), sort, full, brief, sort == Sort::title ? std::string(full) : std::string()};
}

bool boolAt(const nlohmann::ordered_json& object, const char* key) {
    return stored::toBool(stored::require(object, key), key);
}
StoredColor colorAt(const nlohmann::ordered_json& object, const char* key) {
    return stored::require(object, key).get<StoredColor>();
}

// What the handler is built and reconfigured from, copied now.
struct HandlerInputs {
    WidgetData data;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    WidgetConnectionData connection;
    QLabActiveWidgetData qLab;
};

HandlerInputs inputsOf(QLabActiveWidget& widget, const WidgetData& data) {
    const auto settings = widget.settingsFor(data);
    // The kind has no text-colour part: the shared settings hold white text
    // with a black glow, the rows take the kind's own text colour.
    return {settings.text.data, settings.text.format, settings.text.colors, settings.text.connection,
            settings.values.data()};
}

} // namespace

const WidgetComponentFamily& qLabActiveCustomComponents() {
    static const auto family = [] {
        std::vector<WidgetCustomComponent> pieces{
            piece(C::cueTitle, Sort::title, "WIDGET_QLAB_COMPONENT_FULL_CUE_TITLE", "WIDGET_QLAB_COMPONENT_BRIEF_CUE_TITLE"),
            piece(C::qTitle, Sort::title, "WIDGET_QLAB_COMPONENT_FULL_Q_TITLE", "WIDGET_QLAB_COMPONENT_BRIEF_Q_TITLE"),
            piece(C::number, Sort::data, "WIDGET_QLAB_COMPONENT_FULL_CUE_NUMBER", "WIDGET_QLAB_COMPONENT_FULL_CUE_NUMBER"),
            piece(C::name, Sort::data, "WIDGET_QLAB_COMPONENT_FULL_CUE_NAME", "WIDGET_QLAB_COMPONENT_FULL_CUE_NAME"),
            piece(C::typeLabel, Sort::data, "WIDGET_QLAB_COMPONENT_FULL_CUE_TYPE", "WIDGET_QLAB_COMPONENT_FULL_CUE_TYPE"),
            piece(C::groupMode, Sort::data, "WIDGET_QLAB_COMPONENT_FULL_GROUP_MODE",
                  "WIDGET_QLAB_COMPONENT_BRIEF_GROUP_MODE"),
            piece(C::customLabel, Sort::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
                  "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL"),
        };
        for (auto& d : WidgetComponentFamily::delimiters()) pieces.push_back(std::move(d));
        return WidgetComponentFamily("QLabActiveCustomComponent", std::move(pieces));
    }();
    return family;
}

QLabActiveChoice QLabActiveChoice::decode(const nlohmann::ordered_json& object) {
    QLabActiveChoice c;
    c.textColor = colorAt(object, "textColor");
    c.iconColor = colorAt(object, "iconColor");
    c.oddRowColor = colorAt(object, "oddRowColor");
    c.evenRowColor = colorAt(object, "evenRowColor");
    c.showTypeIcon = boolAt(object, "showTypeIcon");
    c.showContinueModeIcon = boolAt(object, "showContinueModeIcon");
    c.showStateIcon = boolAt(object, "showStateIcon");
    c.showTiming = boolAt(object, "showTiming");
    c.showProgress = boolAt(object, "showProgress");
    c.showRootCuesOnly = object.contains("showRootCuesOnly") && boolAt(object, "showRootCuesOnly");
    const auto order = stored::toInteger(stored::require(object, "sortOrder"), "sortOrder", INT64_MIN, INT64_MAX);
    c.sortOrder = order == 1 ? QLabActiveOrder::recentFirst : QLabActiveOrder::recentLast;
    if (object.contains("maxCues"))
        c.maxCues = std::clamp<std::int64_t>(
            stored::toInteger(object.at("maxCues"), "maxCues", INT64_MIN, INT64_MAX), 1, 10);
    return c;
}

void QLabActiveChoice::encodeBeforeStyle(nlohmann::ordered_json& object) const {
    object["textColor"] = textColor;
    object["iconColor"] = iconColor;
    object["oddRowColor"] = oddRowColor;
    object["evenRowColor"] = evenRowColor;
}

void QLabActiveChoice::encode(nlohmann::ordered_json& object) const {
    object["showTypeIcon"] = showTypeIcon;
    object["showContinueModeIcon"] = showContinueModeIcon;
    object["showStateIcon"] = showStateIcon;
    object["showTiming"] = showTiming;
    object["showProgress"] = showProgress;
    object["showRootCuesOnly"] = showRootCuesOnly;
    object["sortOrder"] = static_cast<std::int64_t>(sortOrder);
    object["maxCues"] = maxCues;
}

QLabActiveWidgetData QLabActiveChoice::data() const {
    QLabActiveWidgetData d;
    d.textColor = textColor.toQColor();
    d.iconColor = iconColor.toQColor();
    d.oddRowColor = oddRowColor.toQColor();
    d.evenRowColor = evenRowColor.toQColor();
    d.showTypeIcon = showTypeIcon;
    d.showContinueModeIcon = showContinueModeIcon;
    d.showStateIcon = showStateIcon;
    d.showProgress = showProgress;
    d.showTiming = showTiming;
    d.showRootCuesOnly = showRootCuesOnly;
    d.sortOrder = sortOrder;
    d.maxCues = static_cast<int>(std::clamp<std::int64_t>(maxCues, 1, 10));
    return d;
}

const WidgetStyleTable<QLabActiveStyle, CuePresetStyle<QLabActiveStyle, C>>& QLabActiveWidget::styleTable() {
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::numberName, nullptr, false, {C::number, C::name}},
    });
    return table;
}

const WidgetKindDescription& QLabActiveWidget::description() {
    static const auto d = [] {
        using W = QLabActiveWidget;
        WidgetKindDescription d{
            .defaultSize = QSizeF(420, 720),
            .components = &qLabActiveCustomComponents(),
            .defaultPieces = {static_cast<std::int64_t>(C::number), static_cast<std::int64_t>(C::delimiterSpace),
                              static_cast<std::int64_t>(C::name)},
            .storedKeys = {"textColor", "iconColor", "oddRowColor", "evenRowColor", "style", "customLabel",
                           "showTypeIcon", "showContinueModeIcon", "showStateIcon", "showTiming", "showProgress",
                           "showRootCuesOnly", "sortOrder", "maxCues"},
            .defaultStyle = static_cast<int>(QLabActiveStyle::numberName),
        };
        const auto toggle = [](const char* key, const char* label, const char* control, bool (W::*get)() const noexcept,
                               void (W::*set)(bool), void (W::*changed)()) {
            return widgetFormField<W, bool>(key, fieldforms::toggle(label), control, get, set, changed);
        };
        d.formFields = {
            toggle("showTypeIcon", "WIDGET_QLAB_CUE_ICON_LABEL", "qLabShowTypeIconToggle", &W::showTypeIcon,
                   &W::setShowTypeIcon, &W::showTypeIconChanged),
            toggle("showContinueModeIcon", "WIDGET_QLAB_CUE_CONTINUE_MODE_ICON_LABEL", "qLabShowContinueModeIconToggle",
                   &W::showContinueModeIcon, &W::setShowContinueModeIcon, &W::showContinueModeIconChanged),
            toggle("showStateIcon", "WIDGET_QLAB_CUE_STATE_ICON_LABEL", "qLabShowStateIconToggle", &W::showStateIcon,
                   &W::setShowStateIcon, &W::showStateIconChanged),
            toggle("showTiming", "WIDGET_QLAB_CUE_TIMING_LABEL", "qLabShowTimingToggle", &W::showTiming,
                   &W::setShowTiming, &W::showTimingChanged),
            toggle("showProgress", "WIDGET_QLAB_CUE_PROGRESS_LABEL", "qLabShowProgressToggle", &W::showProgress,
                   &W::setShowProgress, &W::showProgressChanged),
            toggle("showRootCuesOnly", "WIDGET_QLAB_CUE_TOP_LEVEL_LABEL", "qLabShowRootCuesOnlyToggle",
                   &W::showRootCuesOnly, &W::setShowRootCuesOnly, &W::showRootCuesOnlyChanged),
            widgetFormField<W, std::int64_t>(
                "maxCues", fieldforms::stepper("WIDGET_QLAB_MAX_CUES_LABEL", "WIDGET_QLAB_MAX_CUES_PLACEHOLDER", 1, 10),
                "qLabMaxCuesStepper", &W::maxCues, &W::setMaxCues, &W::maxCuesChanged),
            widgetFormField<W, QLabActiveOrder>(
                "sortOrder",
                fieldforms::choice("WIDGET_QLAB_CUE_SORT_LABEL",
                                   [] {
                                       return std::vector<FieldChoice>{
                                           {1, localized("WIDGET_QLAB_CUE_SORT_RECENT_FIRST_LABEL")},
                                           {2, localized("WIDGET_QLAB_CUE_SORT_RECENT_LAST_LABEL")}};
                                   }),
                "qLabSortOrderPicker", &W::sortOrder, &W::setSortOrder, &W::sortOrderChanged),
        };
        d.colorFields = {
            widgetColorField<W>("WIDGET_TEXT_COLOR_LABEL", "qLabTextColorWell", &W::rowTextColor,
                                &W::setRowTextColor, &W::rowTextColorChanged),
            widgetColorField<W>("WIDGET_QLAB_ICON_COLOR_LABEL", "qLabIconColorWell", &W::iconColor, &W::setIconColor,
                                &W::iconColorChanged),
            widgetColorField<W>("WIDGET_QLAB_ODD_BACKGROUND_COLOR_LABEL", "qLabOddRowColorWell", &W::oddRowColor,
                                &W::setOddRowColor, &W::oddRowColorChanged),
            widgetColorField<W>("WIDGET_QLAB_EVEN_BACKGROUND_COLOR_LABEL", "qLabEvenRowColorWell", &W::evenRowColor,
                                &W::setEvenRowColor, &W::evenRowColorChanged),
        };
        d.kind = W::staticKind;
        d.editor = "QLabActiveWidgetEditor";
        d.makeHandler = [](Widget& widget, const WidgetData& data, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> host) -> std::shared_ptr<WidgetHandler> {
            const auto in = inputsOf(static_cast<W&>(widget), data);
            return std::make_shared<QLabActiveWidgetHandler>(in.data, in.format, in.colors, in.connection,
                                                             in.qLab, resolution, std::move(host));
        };
        d.reconfigure = [](Widget& widget, const WidgetData& data, const Resolution& resolution) {
            return std::function<void(WidgetHandler&)>(
                [in = inputsOf(static_cast<W&>(widget), data), resolution](WidgetHandler& handler) {
                    if (auto* h = dynamic_cast<QLabActiveWidgetHandler*>(&handler))
                        h->configure(in.data, in.format, in.colors, in.connection, in.qLab, resolution);
                });
        };
        return d;
    }();
    return d;
}

std::shared_ptr<QLabActiveWidget> QLabActiveWidget::decode(const nlohmann::ordered_json& object,
                                                         const WidgetMigrationIds& ids,
                                                         std::optional<ResolutionPreset> preset) {
    auto widget = DescribedCueWidget::decode(object, ids, preset);
    if (!preset) return widget;
    const auto raw = stored::toInteger(stored::require(object, "size"), "size", INT64_MIN, INT64_MAX);
    const auto legacy = legacyWidgetFontSizeFromRawValue(raw);
    if (!legacy) throw StoredValueError("The stored list size names no older text size.");
    // Row width and height at each older text size, micro to extra large.
    static constexpr std::pair<double, double> rows[] = {{160, 22}, {205, 32}, {265, 40},
                                                          {280, 48}, {370, 58}, {420, 66}};
    const std::size_t step = raw == 50 ? 0 : static_cast<std::size_t>(raw / 100);
    const double scale = legacyLayout(*preset).scale;
    const QSizeF size(rows[step].first * scale, static_cast<double>(widget->maxCues()) * rows[step].second * scale);
    const auto& point = stored::toArray(stored::require(object, "location"), "location");
    const QPointF stored(stored::toDouble(point.at(0), "location"), stored::toDouble(point.at(1), "location"));
    const auto row = stored::toInteger(stored::require(object, "row"), "row", INT64_MIN, INT64_MAX);
    const auto column = stored::toInteger(stored::require(object, "column"), "column", INT64_MIN, INT64_MAX);
    widget->placement().setSize(size);
    widget->placement().setLocation(LegacyWidgetPlacement::location(*preset, row, column, stored, size));
    return widget;
}

void QLabActiveWidget::setMaxCues(std::int64_t maxCues) {
    changeValue(&QLabActiveChoice::maxCues, std::clamp<std::int64_t>(maxCues, 1, 10), &QLabActiveWidget::maxCuesChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(QLabActiveWidget::entry());
} // namespace

} // namespace kestrin
