#include "models/layout/widgets/VariablePatternTextWidget.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>

namespace kestrin {

namespace {

bool isHiddenControl(char16_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    if (c >= 0x80 && c < 0xA0) return true;
    // Embeddings, overrides and isolates would turn the rest of the line around.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

template <class F>
QString shortestText(F value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return QString::fromStdString(text);
}

QString fromNetwork(const std::string& text) { return drawableNetworkText(QString::fromStdString(text)); }

} // namespace

QString drawableNetworkText(QString text) {
    text.removeIf([](QChar c) { return isHiddenControl(c.unicode()); });
    if (text.size() > variableTextLimit) {
        qsizetype end = variableTextLimit;
        if (text.at(end - 1).isHighSurrogate()) --end;
        text.truncate(end);
    }
    return text;
}

QString oscArgumentText(const OSCArgument& argument) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return shortestText(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return fromNetwork(v);
            } else if constexpr (std::is_same_v<T, OSCArgument::Symbol>) {
                return fromNetwork(v.text);
            } else if constexpr (std::is_same_v<T, OSCArgument::Blob>) {
                return QStringLiteral("%1 bytes").arg(v.size());
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else if constexpr (std::is_same_v<T, OSCArgument::Nil>) {
                return QStringLiteral("nil");
            } else if constexpr (std::is_same_v<T, OSCArgument::Infinitum>) {
                return QStringLiteral("impulse");
            } else if constexpr (std::is_same_v<T, OSCArgument::Character>) {
                return fromNetwork(std::string(1, v.value));
            } else if constexpr (std::is_same_v<T, OSCArgument::RGBAColor> || std::is_same_v<T, OSCArgument::MIDIMessage>) {
                return QStringLiteral("%1").arg(v.value, 8, 16, QLatin1Char('0'));
            } else if constexpr (std::is_same_v<T, OSCTimeTag>) {
                return v.immediately ? QStringLiteral("immediately")
                                     : QStringLiteral("%1.%2").arg(v.seconds).arg(v.fraction, 8, 16, QLatin1Char('0'));
            } else {
                return {};
            }
        },
        argument.value());
}

QString resolveVariablePattern(const std::vector<WidgetVariablePart>& parts, const OSCVariableTable& table,
                               bool readsAddressParts) {
    QString text;
    for (const auto& part : parts) {
        if (const auto* literal = std::get_if<QString>(&part)) {
            text += *literal;
            continue;
        }
        const auto& reference = std::get<WidgetVariableReference>(part);
        const auto found = table.find(reference.variable);
        if (found == table.end() || reference.argument < 0) continue;
        const auto index = static_cast<std::size_t>(reference.argument);
        if (!reference.isArgument && readsAddressParts) {
            const auto& extra = found->second.extraParts;
            if (index < extra.size()) text += fromNetwork(extra[index]);
        } else {
            const auto& arguments = found->second.arguments;
            if (index < arguments.size()) text += oscArgumentText(arguments[index]);
        }
    }
    return text;
}

std::vector<std::int64_t> referencedVariables(const std::vector<WidgetVariablePart>& parts) {
    std::vector<std::int64_t> out;
    for (const auto& part : parts) {
        if (const auto* reference = std::get_if<WidgetVariableReference>(&part)) out.push_back(reference->variable);
    }
    return out;
}

// ---- the widget ----

VariablePatternTextWidget::VariablePatternTextWidget(Parts parts, QString pattern)
    : parts_(std::move(parts)), variablePattern_(std::move(pattern)),
      variablePatternParts_(parsePattern(variablePattern_)) {
    linkParts();
}

VariablePatternTextWidget::Parts VariablePatternTextWidget::newParts(WidgetKind kind, bool enabled,
                                                                     std::optional<QPointF> location, QSizeF size,
                                                                     WidgetAlignment alignment, bool editable) {
    return {WidgetTextParts::fresh(kind, enabled, location, size, alignment, editable),
            std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId())};
}

VariablePatternTextWidget::Parts VariablePatternTextWidget::duplicateParts(VariablePatternTextWidget& source,
                                                                           bool enabled, std::optional<QSizeF> scale) {
    return {WidgetTextParts::duplicating(source, enabled, scale),
            WidgetConnectionCommon::copying(*source.parts_.connection)};
}

VariablePatternTextWidget::Parts VariablePatternTextWidget::convertParts(Widget& source, WidgetKind kind) {
    return {WidgetTextParts::converting(source, kind), WidgetConnectionCommon::converting(source, kind)};
}

VariablePatternTextWidget::Parts VariablePatternTextWidget::decodeParts(const nlohmann::ordered_json& object,
                                                                        WidgetKind kind, const WidgetMigrationIds& ids,
                                                                        std::optional<ResolutionPreset> preset) {
    auto text = WidgetTextParts::decode(object, kind, ids, preset);
    return {std::move(text), WidgetConnectionCommon::decode(object)};
}

VariablePatternTextWidget::Parts VariablePatternTextWidget::legacyParts(const LegacyWidget& legacy, WidgetKind kind,
                                                                        ResolutionPreset preset) {
    return {WidgetTextParts::legacy(legacy, kind, preset), std::make_unique<WidgetConnectionCommon>(legacy.connectionId)};
}

QString VariablePatternTextWidget::legacyPattern(const LegacyWidget& legacy) { return legacy.variablePattern; }

QString VariablePatternTextWidget::decodePattern(const nlohmann::ordered_json& object) {
    return QString::fromStdString(stored::toString(stored::require(object, "variablePattern"), "variablePattern"));
}

nlohmann::ordered_json VariablePatternTextWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    parts_.text.encode(object);
    parts_.connection->encode(object);
    object["variablePattern"] = variablePattern_.toStdString();
    return object;
}

void VariablePatternTextWidget::refreshListSubtitle() { common().setListSubtitle(variablePattern_); }

void VariablePatternTextWidget::setVariablePattern(const QString& pattern) {
    if (pattern == variablePattern_) return;
    variablePattern_ = pattern;
    variablePatternParts_ = parsePattern(pattern);
    refreshListSubtitle();
    Q_EMIT variablePatternChanged();
    notifyChangeDebounced();
}

VariablePatternHandlerSettings VariablePatternTextWidget::handlerSettings(const WidgetData& data) {
    VariablePatternHandlerSettings settings;
    settings.data = data;
    settings.alignable = alignableData();
    settings.format = *textFormatData();
    settings.colors = *platformColors();
    settings.connection = WidgetConnectionData{connection()->connectionId()};
    settings.parts = variablePatternParts_;
    settings.variables = referencedVariables(variablePatternParts_);
    return settings;
}

// ---- the handler ----

VariablePatternTextHandler::VariablePatternTextHandler(const VariablePatternHandlerSettings& settings,
                                                       const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition,
                                                       bool readsAddressParts)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)), readsAddressParts_(readsAddressParts) {
    apply(settings, resolution);
}

void VariablePatternTextHandler::apply(const VariablePatternHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors, settings.connection);
    parts_ = settings.parts;
    variables_ = settings.variables;
}

void VariablePatternTextHandler::configure(const VariablePatternHandlerSettings& settings,
                                           const Resolution& resolution) {
    apply(settings, resolution);
    refreshConnectionCondition();
}

void VariablePatternTextHandler::showVariables(const OSCVariableTable& table) {
    showData(resolveVariablePattern(parts_, table, readsAddressParts_));
}

} // namespace kestrin
