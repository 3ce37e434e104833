#include "families/digico/widgets/DiGiCoWidgetParts.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrin {

namespace {

using Sort = WidgetCustomComponent::Sort;

// The channel family leaves 3 unused, so it cannot be numbered in a row.
WidgetCustomComponent piece(std::int64_t raw, Sort sort, const char* name, const char* prefix = "WIDGET_DIGICO") {
    return WidgetComponentFamily::piece(raw, sort, prefix, name);
}

WidgetComponentFamily familyOf(std::string name, std::vector<WidgetCustomComponent> pieces) {
    return WidgetComponentFamily::withDelimiters(std::move(name), std::move(pieces));
}

std::int64_t clampedInteger(const nlohmann::ordered_json& object, const char* key, std::int64_t low, std::int64_t high) {
    return std::clamp(stored::toInteger(stored::require(object, key), key, INT64_MIN, INT64_MAX), low, high);
}

} // namespace

const std::vector<WidgetDiGiCoBusType>& allWidgetDiGiCoBusTypes() {
    using B = WidgetDiGiCoBusType;
    static const std::vector<B> all{B::input, B::aux, B::group, B::matrix, B::controlGroup};
    return all;
}

QString label(WidgetDiGiCoBusType type) {
    switch (type) {
    case WidgetDiGiCoBusType::input: return localized("WIDGET_DIGICO_BUS_TYPE_INPUT");
    case WidgetDiGiCoBusType::aux: return localized("WIDGET_DIGICO_BUS_TYPE_AUX");
    case WidgetDiGiCoBusType::group: return localized("WIDGET_DIGICO_BUS_TYPE_GROUP");
    case WidgetDiGiCoBusType::matrix: return localized("WIDGET_DIGICO_BUS_TYPE_MATRIX");
    case WidgetDiGiCoBusType::controlGroup: return localized("WIDGET_DIGICO_BUS_TYPE_CONTROL_GROUP");
    }
    return {};
}

DiGiCoBusType consoleBusType(WidgetDiGiCoBusType type) {
    switch (type) {
    case WidgetDiGiCoBusType::input: return DiGiCoBusType::input;
    case WidgetDiGiCoBusType::aux: return DiGiCoBusType::aux;
    case WidgetDiGiCoBusType::group: return DiGiCoBusType::group;
    case WidgetDiGiCoBusType::matrix: return DiGiCoBusType::matrix;
    case WidgetDiGiCoBusType::controlGroup: return DiGiCoBusType::controlGroup;
    }
    return DiGiCoBusType::input;
}

std::optional<WidgetDiGiCoBusType> widgetDiGiCoBusTypeFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 5) return std::nullopt;
    return static_cast<WidgetDiGiCoBusType>(raw);
}

std::optional<QString> faderValueText(std::optional<double> decibels, int fractionDigits) {
    if (!decibels) return std::nullopt;
    if (!(*decibels > -90.0)) return QStringLiteral("-inf");
    return QLocale().toString(*decibels, 'f', std::clamp(fractionDigits, 0, 4));
}

std::optional<double> faderFraction(std::optional<double> decibels) {
    if (!decibels) return std::nullopt;
    static constexpr std::array<std::pair<double, double>, 5> law{
        {{-90.0, 0.0}, {-50.0, 0.125}, {-30.0, 0.25}, {-10.0, 0.5}, {10.0, 1.0}}};
    const double d = *decibels;
    if (!(d > law.front().first)) return 0.0;
    if (d >= law.back().first) return 1.0;
    for (std::size_t i = 1; i < law.size(); ++i) {
        const auto [x1, y1] = law[i];
        if (d > x1) continue;
        const auto [x0, y0] = law[i - 1];
        return y0 + (d - x0) / (x1 - x0) * (y1 - y0);
    }
    return 1.0;
}

DiGiCoChannelChoice DiGiCoChannelChoice::decode(const nlohmann::ordered_json& object) {
    DiGiCoChannelChoice c;
    const auto raw = stored::toInteger(stored::require(object, "busType"), "busType", INT64_MIN, INT64_MAX);
    const auto bus = widgetDiGiCoBusTypeFromRaw(raw);
    if (!bus) throw StoredValueError("\"busType\" names no bus");
    c.busType = *bus;
    c.channelNumber = clampedInteger(object, "channelNumber", 1, 1024);
    c.displayUnits = stored::toBool(stored::require(object, "displayUnits"), "displayUnits");
    c.faderFractionDigits = clampedInteger(object, "faderFractionDigits", 0, 4);
    return c;
}

void DiGiCoChannelChoice::encode(nlohmann::ordered_json& object) const {
    object["busType"] = static_cast<std::int64_t>(busType);
    object["channelNumber"] = channelNumber;
    object["displayUnits"] = displayUnits;
    object["faderFractionDigits"] = faderFractionDigits;
}

const WidgetComponentFamily& digicoChannelCustomComponents() {
    static const auto family = familyOf(
        "DiGiCoChannelCustomComponent",
        {piece(1, Sort::title, "CHANNEL_TITLE"), piece(2, Sort::title, "BUS_TITLE"),
         piece(4, Sort::data, "CHANNEL_NAME"), piece(5, Sort::data, "CHANNEL_NUMBER"), piece(6, Sort::data, "BUS_TYPE"),
         piece(7, Sort::data, "FADER_VALUE"), piece(8, Sort::data, "UNIT"), piece(9, Sort::data, "MUTE_STATUS"),
         piece(10, Sort::data, "SOLO_STATUS"), piece(11, Sort::customLabel, "CUSTOM_LABEL", "WIDGET_COMMON")});
    return family;
}

const WidgetComponentFamily& digicoInfoCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered("DiGiCoInfoCustomComponent", "WIDGET_DIGICO", {},
                                                               {"CONSOLE_NAME", "SESSION_TITLE"});
    return family;
}

const WidgetComponentFamily& digicoSnapshotCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered("DiGiCoSnapshotCustomComponent", "WIDGET_DIGICO", {},
                                                               {"SNAPSHOT_NUMBER", "SNAPSHOT_NAME"});
    return family;
}

} // namespace kestrin

namespace kestrin {

QString composeDiGiCoPreset(const WidgetComponentFamily& family, const std::vector<std::int64_t>& pieces, bool tokens) {
    QString out;
    for (const auto raw : pieces) {
        const auto* c = family.component(raw);
        if (!c) continue;
        if (tokens) {
            out += family.formatterValue(*c);
        } else if (c->sort != WidgetCustomComponent::Sort::delimiter) {
            if (!out.isEmpty()) out += u' ';
            out += c->label().resolved();
        }
    }
    return out;
}

} // namespace kestrin
