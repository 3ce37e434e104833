#include "models/layout/widgets/CueElapsedTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

CueElapsedTextWidget::CueElapsedTextWidget(Parts parts, int style, QString customLabel, bool previous,
                                           std::int64_t cueList, ElapsedTitlePieces titles)
    : CueStyledTextWidget(std::move(parts), style, std::move(customLabel), cueList), previous_(previous),
      titles_(titles) {}

QString CueElapsedTextWidget::elapsedTitleText(bool previous) {
    return localized(previous ? "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE"
                              : "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") +
           QStringLiteral(": ");
}

namespace {
const char* formatLabel(int style) {
    switch (style) {
    case 1: return "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF";
    case 2: return "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF";
    case 3: return "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF";
    default: return nullptr;
    }
}
} // namespace

int CueElapsedTextWidget::timeStyleFromStored(std::int64_t raw) noexcept {
    if (raw == 2 || raw == 3 || raw == customStyleRaw) return static_cast<int>(raw);
    return 1;
}

QString CueElapsedTextWidget::timeStyleSubtitle(int style, bool previous) {
    const char* label = formatLabel(style);
    if (!label) return localized("WIDGET_COMMON_STYLE_CUSTOM");
    return elapsedTitleText(previous) + localized(label);
}

CueElapsedTextWidget::TimePieces CueElapsedTextWidget::timePiecesOf(const WidgetComponentFamily& family) {
    const auto piece = [&](const char* key) -> std::int64_t {
        for (const auto& c : family.allCases()) {
            if (c.labelKey == key) return c.rawValue;
        }
        return 0;
    };
    return {piece("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"),
            piece("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"),
            piece("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF")};
}

std::optional<QString> CueElapsedTextWidget::timeStyleFormatterText(const TimePieces& pieces) const {
    switch (styleRaw()) {
    case 1: return elapsedTitleText(previous_) + formatterToken(pieces.ssff);
    case 2: return elapsedTitleText(previous_) + formatterToken(pieces.mmssff);
    case 3: return elapsedTitleText(previous_) + formatterToken(pieces.hhmmssff);
    default: return styleParts().formatterText();
    }
}

void CueElapsedTextWidget::setPrevious(bool previous) {
    if (previous == previous_) return;
    previous_ = previous;
    // The custom pieces follow the mode; the part reports its own change.
    const auto from = previous ? titles_.elapsed : titles_.previous;
    const auto to = previous ? titles_.previous : titles_.elapsed;
    customStyle()->replaceComponent(from, to);
    refreshListSubtitle();
    Q_EMIT previousChanged();
    propertyDidChange();
}

void CueElapsedTextWidget::encodeElapsed(nlohmann::ordered_json& object) const {
    encodeStyle(object);
    object["previous"] = previous_;
}

bool CueElapsedTextWidget::decodePrevious(const nlohmann::ordered_json& object) {
    return stored::toBool(stored::require(object, "previous"), "previous");
}

CueListWidgetHandlerSettings CueElapsedTextWidget::elapsedHandlerSettings(const WidgetData& data) {
    auto settings = handlerSettings(data);
    settings.previous = previous_;
    return settings;
}

} // namespace kestrin
