#include "models/layout/widgets/CueIOTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <QStringList>

#include <algorithm>

namespace kestrin {

namespace {
QString namesText(const std::vector<QString>& names) {
    QStringList list;
    for (const auto& n : names) list << n;
    return list.join(u',');
}
} // namespace

bool sameIOVariableName(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

namespace {
bool holdsName(const std::vector<QString>& names, const QString& name) {
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameIOVariableName(n, name); });
}
} // namespace

std::vector<QString> parseIOVariableNames(const QString& text) {
    std::vector<QString> names;
    for (const auto& piece : text.split(u',')) {
        QString name = piece.trimmed();
        if (!holdsName(names, name)) names.push_back(std::move(name));
    }
    return names;
}

QString ioVariablesText(const WidgetTextTemplate& compiled, const std::vector<QString>& names,
                        const QString& customLabel, const std::function<QString(const QString& name)>& state) {
    QStringList entries;
    for (const auto& name : names) {
        const QString shownState = state(name);
        entries << compiled.fillWith([&](int number) -> std::optional<QString> {
            switch (number) {
            // The operator's own name, shown whole.
            case 3: return name;
            case 4: return shownState;
            case 5: return customLabel;
            default: return std::nullopt;
            }
        });
    }
    return entries.join(QStringLiteral(", "));
}

CueIOTextWidget::CueIOTextWidget(Parts parts, int style, QString customLabel, std::vector<QString> names)
    : CueStyledTextWidget(std::move(parts), style, std::move(customLabel), 0), names_(std::move(names)),
      namesString_(namesText(names_)) {}

std::optional<QString> CueIOTextWidget::makeFormatterText() const {
    switch (styleRaw()) {
    case nameEnabledStyle: return QStringLiteral("%03: %04");
    case enabledStyle: return QStringLiteral("%04");
    default: return styleParts().formatterText();
    }
}

namespace {
// Names that differ only between composed and decomposed forms are one name.
bool sameNames(const std::vector<QString>& a, const std::vector<QString>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameIOVariableName);
}
} // namespace

void CueIOTextWidget::setIOVariableNames(const std::vector<QString>& names) {
    if (sameNames(names, names_)) {
        // Equal names are stored without a change report.
        names_ = names;
        return;
    }
    names_ = names;
    Q_EMIT ioVariableNamesChanged();
    propertyDidChange();
}

void CueIOTextWidget::setIOVariableNamesString(const QString& text) {
    if (text == namesString_) return;
    namesString_ = text;
    // Every editor showing the text follows it; only changed names are reported.
    Q_EMIT ioVariableNamesStringChanged();
    setIOVariableNames(parseIOVariableNames(text));
}

void CueIOTextWidget::encodeNames(nlohmann::ordered_json& object) const {
    auto names = nlohmann::ordered_json::array();
    for (const auto& n : names_) names.push_back(n.toStdString());
    object["ioVariableNames"] = std::move(names);
}

std::vector<QString> CueIOTextWidget::decodeNames(const nlohmann::ordered_json& object) {
    std::vector<QString> names;
    for (const auto& value : stored::toArray(stored::require(object, "ioVariableNames"), "ioVariableNames")) {
        QString name = QString::fromStdString(stored::toString(value, "ioVariableNames"));
        if (holdsName(names, name)) throw StoredValueError("The value of \"ioVariableNames\" holds a name twice.");
        names.push_back(std::move(name));
    }
    return names;
}

int CueIOTextWidget::ioStyleFromStored(std::int64_t raw) noexcept {
    if (raw == enabledStyle) return enabledStyle;
    if (raw == customStyleRaw) return customStyleRaw;
    return nameEnabledStyle;
}

QString CueIOTextWidget::ioSubtitle(int style, const char* nameKey, const char* enabledKey) {
    switch (style) {
    case nameEnabledStyle: return localized(nameKey) + QStringLiteral(": ") + localized(enabledKey);
    case enabledStyle: return localized(enabledKey);
    default: return localized("WIDGET_COMMON_STYLE_CUSTOM");
    }
}

} // namespace kestrin
