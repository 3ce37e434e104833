#include "models/layout/widgets/CueListTextWidget.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetTextParts.h"

namespace kestrin {

namespace {

std::unique_ptr<WidgetCustomStyleCommon> customStyleOf(const WidgetComponentFamily& family,
                                                       const std::vector<std::int64_t>& pieces) {
    return std::make_unique<WidgetCustomStyleCommon>(family, WidgetCustomComponentWrapper::wrapAll(family, pieces));
}

// The text parts every text widget has, with a cue-list widget's own two beside them.
CueListTextWidget::Parts withText(WidgetTextParts text, std::unique_ptr<WidgetConnectionCommon> connection,
                                  std::unique_ptr<WidgetCustomStyleCommon> customStyle) {
    CueListTextWidget::Parts parts;
    parts.common = std::move(text.common);
    parts.placement = std::move(text.placement);
    parts.alignable = std::move(text.alignable);
    parts.format = std::move(text.format);
    parts.colors = std::move(text.colors);
    parts.connection = std::move(connection);
    parts.customStyle = std::move(customStyle);
    return parts;
}

} // namespace

CueListConditionClass cueListConditionClass(const WidgetHandlerConnectionCondition& condition) noexcept {
    if (!condition.letsDataThrough()) return CueListConditionClass::placeholder;
    return condition.status()->statusCase() == ConnectionStatus::Case::connected ? CueListConditionClass::data
                                                                                  : CueListConditionClass::noConnection;
}

QString boundedConsoleText(const QString& text) {
    if (text.size() <= consoleTextLimit) return text;
    qsizetype end = consoleTextLimit;
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

void renderTextOrComplete(WidgetTextHandler& handler, std::function<void()> completion) {
    const auto host = handler.composition().lock();
    if (!host || !host->isInstalled(handler) || !host->layerSink()) {
        if (completion) completion();
        return;
    }
    handler.render(std::move(completion));
}

CueListTextWidget::CueListTextWidget(Parts parts, QString customLabel, std::int64_t cueList)
    : parts_(std::move(parts)), customLabel_(std::move(customLabel)), cueList_(cueList) {}

CueListTextWidget::Parts CueListTextWidget::newParts(WidgetKind kind, const WidgetComponentFamily& family,
                                             const std::vector<std::int64_t>& pieces, bool enabled,
                                             std::optional<QPointF> location, QSizeF size, WidgetAlignment alignment,
                                             bool editable) {
    return withText(WidgetTextParts::fresh(kind, enabled, location, size, alignment, editable),
                    std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId()),
                    customStyleOf(family, pieces));
}

CueListTextWidget::Parts CueListTextWidget::decodeParts(const nlohmann::ordered_json& object, WidgetKind kind,
                                                const WidgetMigrationIds& ids, std::optional<ResolutionPreset> preset,
                                                const WidgetComponentFamily& family) {
    auto text = WidgetTextParts::decode(object, kind, ids, preset);
    auto connection = WidgetConnectionCommon::decode(object);
    return withText(std::move(text), std::move(connection), WidgetCustomStyleCommon::decode(object, family));
}

CueListTextWidget::Parts CueListTextWidget::duplicateParts(CueListTextWidget& source, bool enabled, std::optional<QSizeF> scale) {
    return withText(WidgetTextParts::duplicating(source, enabled, scale),
                    WidgetConnectionCommon::copying(*source.parts_.connection),
                    WidgetCustomStyleCommon::copying(*source.parts_.customStyle));
}

CueListTextWidget::Parts CueListTextWidget::convertParts(Widget& source, WidgetKind kind, const WidgetComponentFamily& family,
                                                 const std::vector<std::int64_t>& pieces) {
    auto text = WidgetTextParts::converting(source, kind);
    return withText(std::move(text), WidgetConnectionCommon::converting(source, kind), customStyleOf(family, pieces));
}

CueListTextWidget::Parts CueListTextWidget::legacyParts(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset,
                                                const WidgetComponentFamily& family,
                                                const std::vector<std::int64_t>& pieces) {
    return withText(WidgetTextParts::legacy(legacy, kind, preset),
                    std::make_unique<WidgetConnectionCommon>(legacy.connectionId), customStyleOf(family, pieces));
}

QString CueListTextWidget::customFormatterText(std::int64_t listNumberPiece) const {
    QString text = styleParts().formatterText();
    text.replace(formatterToken(listNumberPiece), QString::number(cueList()));
    return text;
}

void CueListTextWidget::encodeParts(nlohmann::ordered_json& object) const {
    parts_.common->encode(object);
    parts_.placement->encode(object);
    if (parts_.alignable) parts_.alignable->encode(object);
    // Cue-list widgets store the font and its decorations under prefixed keys.
    parts_.format->encode(object, prefixedTextFormatKeys);
    if (parts_.colors) parts_.colors->encode(object);
    parts_.connection->encode(object);
    parts_.customStyle->encode(object);
}

void CueListTextWidget::setCustomLabel(const QString& label) {
    if (label == customLabel_) return;
    customLabel_ = label;
    Q_EMIT customLabelChanged();
    propertyDidChange();
}

void CueListTextWidget::setCueList(std::int64_t cueList) {
    if (cueList == cueList_) return;
    cueList_ = cueList;
    Q_EMIT cueListChanged();
    propertyDidChange();
}

CueListWidgetHandlerSettings CueListTextWidget::handlerSettings(const WidgetData& data) {
    CueListWidgetHandlerSettings settings;
    settings.data = data;
    settings.alignable = alignableData();
    settings.format = *textFormatData();
    // A kind without a text-colour part draws white text with a black glow.
    settings.colors = platformColors().value_or(WidgetTextColorCommon().platformColors());
    settings.connection = WidgetConnectionData{connection()->connectionId()};
    settings.cueList = cueList();
    return settings;
}

} // namespace kestrin
