/*
 * Holds the widget that shows the enabled state of named I/O variables: its pieces, styles, stored
 * form and handler settings. An instance comes from make, duplicating, converting or decode, which
 * end in the same constructor. The names are held twice, as the list names_ that storage and
 * handlers use and as the text namesString_. An edit of the text is parsed into the list, and only
 * a changed list is signalled. makeHandler and makeReconfiguration both read the widget through
 * settingsFor, so new and running handlers get the same settings.
 */
#include "models/layout/widgets/emtech/EmtechIOWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/emtech/EmtechIOWidgetHandler.h"

#include <algorithm>

namespace kestrin {

// Built on the first call, so it is ready even when the registration below asks for it during
// static initialization. The numbers are tied to the templates in makeFormatterText: %03 is the
// name and %04 the enabled state.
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

// Splits at commas, trims each piece and keeps the first of equal names in the order typed. Empty
// pieces count as names too: "a, b,,a" gives "a", "b" and "".
std::vector<QString> parseEmtechAxisNames(const QString& text) {
    std::vector<QString> names;
    for (const auto& piece : text.split(u',')) {
        QString name = piece.trimmed();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

namespace {

using Style = EmtechIOWidget::Style;

// Starts with the name piece (3) and ends with the enabled piece (4). New and converted widgets
// both begin with this list.
const std::vector<std::int64_t> defaultPieces{3, 103, 104, 4};

QString namesText(const std::vector<QString>& names) {
    QStringList list;
    for (const auto& n : names) list << n;
    return list.join(u',');
}

WidgetKindEntry entry() {
    auto e = WidgetKindEntry::of<EmtechIOWidget>(QSizeF(480, 240), &emtechIOCustomComponents());
    e.legacy = nullptr;
    return e;
}
// Its constructor runs during static initialization, which is how the kind gets its entry without
// a call from elsewhere in this code.
const WidgetKindRegistry::Registration registration(entry());

} // namespace

const std::vector<Style>& EmtechIOWidget::allStyles() {
    static const std::vector<Style> styles{Style::nameEnabled, Style::enabled, Style::custom};
    return styles;
}

// Only 2 and 9999 are told apart. Every other number, such as 0, 1 or 7, reads as nameEnabled, so
// an unknown style does not stop a widget from loading.
Style EmtechIOWidget::styleFromStored(std::int64_t raw) noexcept {
    if (raw == 2) return Style::enabled;
    if (raw == 9999) return Style::custom;
    return Style::nameEnabled;
}

QString EmtechIOWidget::subtitle(Style style) {
    switch (style) {
    case Style::nameEnabled:
        return localized("WIDGET_EMTECH_COMPONENT_FULL_NAME") + QStringLiteral(": ") +
               localized("WIDGET_EMTECH_COMPONENT_FULL_ENABLED");
    case Style::enabled: return localized("WIDGET_EMTECH_COMPONENT_FULL_ENABLED");
    case Style::custom: break;
    }
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

// The text is made from names_, since the names parameter has already been moved from. Members are
// initialized in the order of their declaration, so names_ has to be declared before namesString_.
EmtechIOWidget::EmtechIOWidget(Parts parts, Style style, QString customLabel, std::vector<QString> names)
    : CueStyledTextWidget(std::move(parts), static_cast<int>(style), std::move(customLabel), 0),
      names_(std::move(names)), namesString_(namesText(names_)) {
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
    // A source of another class gives null, so callers have to check the result.
    if (!from) return nullptr;
    auto copy = std::make_shared<EmtechIOWidget>(duplicateParts(*from, enabled, scale), from->style(),
                                                 from->customLabel(), from->names_);
    // The constructor has just rebuilt the text from the list, which would turn a typed "a, b"
    // into "a,b". Copying it keeps the source's own spelling.
    copy->namesString_ = from->namesString_;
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
    std::vector<QString> names;
    for (const auto& value : stored::toArray(stored::require(object, "ioVariableNames"), "ioVariableNames")) {
        QString name = QString::fromStdString(stored::toString(value, "ioVariableNames"));
        // Repeats are dropped as in parseEmtechAxisNames, but names are not trimmed here: a stored
        // " a" keeps its space.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return std::make_shared<EmtechIOWidget>(std::move(parts), style, std::move(label), std::move(names));
}

std::shared_ptr<EmtechIOWidget> EmtechIOWidget::legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }

// ordered_json keeps keys in the order they are added, so the order of these calls is the order in
// the stored object. Only the list is written; after decode the text is joined anew with bare
// commas.
nlohmann::ordered_json EmtechIOWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    encodeParts(object);
    encodeStyle(object);
    auto names = nlohmann::ordered_json::array();
    for (const auto& n : names_) names.push_back(n.toStdString());
    object["ioVariableNames"] = std::move(names);
    return object;
}

// The two presets have fixed templates, so the pieces of the custom style affect the text only
// when that style is chosen.
std::optional<QString> EmtechIOWidget::makeFormatterText() const {
    switch (style()) {
    case Style::nameEnabled: return QStringLiteral("%03: %04");
    case Style::enabled: return QStringLiteral("%04");
    case Style::custom: break;
    }
    return styleParts().formatterText();
}

void EmtechIOWidget::setIOVariableNames(const std::vector<QString>& names) {
    // The comparison includes order, so the same names in another order count as a change.
    if (names == names_) return;
    names_ = names;
    Q_EMIT ioVariableNamesChanged();
    propertyDidChange();
}

void EmtechIOWidget::setIOVariableNamesString(const QString& text) {
    if (text == namesString_) return;
    // The text is stored before parsing and kept as typed. Going from "a,b" to "a, b" changes it
    // but gives the same list, so setIOVariableNames returns without a signal.
    namesString_ = text;
    setIOVariableNames(parseEmtechAxisNames(text));
}

EmtechIOHandlerSettings EmtechIOWidget::settingsFor(const WidgetData& data) { return {handlerSettings(data), names_}; }

std::shared_ptr<WidgetHandler> EmtechIOWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<EmtechIOWidgetHandler>(settingsFor(data), resolution, std::move(composition));
}

WidgetReconfiguration EmtechIOWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    // The settings are gathered now, not when the function runs, so later edits to the widget need
    // a new reconfiguration. A handler of another class is left untouched.
    return {data.id, [settings = settingsFor(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<EmtechIOWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

} // namespace kestrin
