#include "models/layout/widgets/CueListTextWidget.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"

namespace kestrin {

namespace {

std::unique_ptr<WidgetCustomStyleCommon> customStyleOf(const WidgetComponentFamily& family,
                                                       const std::vector<std::int64_t>& pieces) {
    return std::make_unique<WidgetCustomStyleCommon>(family, WidgetCustomComponentWrapper::wrapAll(family, pieces));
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
    const QUuid id = QUuid::createUuid();
    Parts parts;
    parts.common = std::make_unique<WidgetCommon>(id, kind, title(kind).resolved(), enabled, editable);
    parts.placement = std::make_unique<WidgetPlacement>(id, location, size);
    parts.alignable = std::make_unique<WidgetAlignableCommon>(alignment, WidgetWrapping::overflow);
    parts.format = std::make_unique<WidgetTextFormatCommon>();
    parts.colors = std::make_unique<WidgetTextColorCommon>();
    parts.connection = std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId());
    parts.customStyle = customStyleOf(family, pieces);
    return parts;
}

CueListTextWidget::Parts CueListTextWidget::decodeParts(const nlohmann::ordered_json& object, WidgetKind kind,
                                                const WidgetMigrationIds& ids, std::optional<ResolutionPreset> preset,
                                                const WidgetComponentFamily& family) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    Parts parts;
    parts.common = WidgetCommon::decode(object, kind, ids);
    const auto [location, size] = LegacyWidgetPlacement::decode(object, preset);
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), location, size);
    parts.alignable = WidgetAlignableCommon::decode(object);
    parts.format = WidgetTextFormatCommon::decode(object, preset.has_value(), prefixedTextFormatKeys);
    parts.colors = WidgetTextColorCommon::decode(object);
    parts.connection = WidgetConnectionCommon::decode(object);
    parts.customStyle = WidgetCustomStyleCommon::decode(object, family);
    return parts;
}

CueListTextWidget::Parts CueListTextWidget::duplicateParts(CueListTextWidget& source, bool enabled, std::optional<QSizeF> scale) {
    Parts parts;
    parts.common = WidgetCommon::duplicating(source.common(), enabled);
    parts.placement = WidgetPlacement::duplicating(source.placement(), parts.common->id(), scale);
    parts.alignable = WidgetAlignableCommon::copying(*source.parts_.alignable);
    parts.format = WidgetTextFormatCommon::copying(*source.parts_.format);
    parts.colors = WidgetTextColorCommon::copying(*source.parts_.colors);
    parts.connection = WidgetConnectionCommon::copying(*source.parts_.connection);
    parts.customStyle = WidgetCustomStyleCommon::copying(*source.parts_.customStyle);
    return parts;
}

CueListTextWidget::Parts CueListTextWidget::convertParts(Widget& source, WidgetKind kind, const WidgetComponentFamily& family,
                                                 const std::vector<std::int64_t>& pieces) {
    Parts parts;
    parts.common = WidgetCommon::converting(source, kind, QUuid::createUuid());
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), source.placement().location(),
                                                        source.placement().size());
    parts.alignable = source.alignable() ? WidgetAlignableCommon::copying(*source.alignable())
                                         : std::make_unique<WidgetAlignableCommon>(WidgetAlignment::topLeading,
                                                                                   WidgetWrapping::overflow);
    parts.format = source.textFormat() ? WidgetTextFormatCommon::copying(*source.textFormat())
                                       : std::make_unique<WidgetTextFormatCommon>();
    parts.colors = source.textColor() ? WidgetTextColorCommon::copying(*source.textColor())
                                      : std::make_unique<WidgetTextColorCommon>();
    parts.connection = WidgetConnectionCommon::converting(source, kind);
    parts.customStyle = customStyleOf(family, pieces);
    return parts;
}

CueListTextWidget::Parts CueListTextWidget::legacyParts(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset,
                                                const WidgetComponentFamily& family,
                                                const std::vector<std::int64_t>& pieces) {
    Parts parts;
    parts.common = WidgetCommon::legacy(legacy, kind);
    const QSizeF box = legacyLayout(preset).box;
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), legacy.gridLocation(preset, box), box);
    parts.alignable = std::make_unique<WidgetAlignableCommon>(legacy.alignment, WidgetWrapping::overflow);
    parts.format = legacy.textFormat();
    parts.colors = legacy.textColors();
    parts.connection = std::make_unique<WidgetConnectionCommon>(legacy.connectionId);
    parts.customStyle = customStyleOf(family, pieces);
    return parts;
}

QString CueListTextWidget::customFormatterText(std::int64_t listNumberPiece) const {
    QString text = styleParts().formatterText();
    text.replace(formatterToken(listNumberPiece), QString::number(cueList()));
    return text;
}

void CueListTextWidget::encodeParts(nlohmann::ordered_json& object) const {
    parts_.common->encode(object);
    parts_.placement->encode(object);
    parts_.alignable->encode(object);
    // Cue-list widgets store the font and its decorations under prefixed keys.
    parts_.format->encode(object, prefixedTextFormatKeys);
    parts_.colors->encode(object);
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
    settings.colors = *platformColors();
    settings.connection = WidgetConnectionData{connection()->connectionId()};
    settings.cueList = cueList();
    return settings;
}

} // namespace kestrin
