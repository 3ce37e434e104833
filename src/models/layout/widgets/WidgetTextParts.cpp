#include "models/layout/widgets/WidgetTextParts.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindDescription.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

WidgetTextParts WidgetTextParts::fresh(WidgetKind kind, bool enabled, std::optional<QPointF> location, QSizeF size,
                                       WidgetAlignment alignment, bool editable) {
    const QUuid id = QUuid::createUuid();
    WidgetTextParts parts;
    parts.common = std::make_unique<WidgetCommon>(id, kind, title(kind).resolved(), enabled, editable);
    parts.placement = std::make_unique<WidgetPlacement>(id, location, size);
    if (hasAlignablePart(kind)) parts.alignable = std::make_unique<WidgetAlignableCommon>(alignment, WidgetWrapping::overflow);
    parts.format = std::make_unique<WidgetTextFormatCommon>();
    if (hasTextColor(kind)) parts.colors = std::make_unique<WidgetTextColorCommon>();
    return parts;
}

WidgetTextParts WidgetTextParts::duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    WidgetTextParts parts;
    parts.common = WidgetCommon::duplicating(source.common(), enabled);
    parts.placement = WidgetPlacement::duplicating(source.placement(), parts.common->id(), scale);
    if (source.alignable()) parts.alignable = WidgetAlignableCommon::copying(*source.alignable());
    parts.format = WidgetTextFormatCommon::copying(*source.textFormat());
    if (source.textColor()) parts.colors = WidgetTextColorCommon::copying(*source.textColor());
    return parts;
}

WidgetTextParts WidgetTextParts::converting(Widget& source, WidgetKind kind) {
    WidgetTextParts parts;
    parts.common = WidgetCommon::converting(source, kind, QUuid::createUuid());
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), source.placement().location(),
                                                        source.placement().size());
    if (hasAlignablePart(kind))
        parts.alignable = source.alignable() ? WidgetAlignableCommon::copying(*source.alignable())
                                             : std::make_unique<WidgetAlignableCommon>(WidgetAlignment::topLeading,
                                                                                       WidgetWrapping::overflow);
    parts.format = source.textFormat() ? WidgetTextFormatCommon::copying(*source.textFormat())
                                       : std::make_unique<WidgetTextFormatCommon>();
    if (hasTextColor(kind))
        parts.colors = source.textColor() ? WidgetTextColorCommon::copying(*source.textColor())
                                          : std::make_unique<WidgetTextColorCommon>();
    return parts;
}

namespace {
const WidgetKindDescription* describedKind(WidgetKind kind) {
    const auto* entry = WidgetKindRegistry::shared().entry(kind);
    return entry ? entry->description : nullptr;
}
LegacyColumnRule legacyColumns(WidgetKind kind) {
    const auto* d = describedKind(kind);
    return d ? d->legacyColumns : LegacyColumnRule::fromZero;
}
} // namespace

WidgetTextParts WidgetTextParts::decode(const nlohmann::ordered_json& object, WidgetKind kind,
                                        const WidgetMigrationIds& ids, std::optional<ResolutionPreset> preset) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    // A kind that never had the older form stores its current one in every composition.
    if (const auto* d = describedKind(kind); d && !d->hasLegacyGrid) preset.reset();
    WidgetTextParts parts;
    parts.common = WidgetCommon::decode(object, kind, ids);
    const auto [location, size] = LegacyWidgetPlacement::decode(object, preset, legacyColumns(kind));
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), location, size);
    if (hasAlignablePart(kind)) parts.alignable = WidgetAlignableCommon::decode(object);
    parts.format = WidgetTextFormatCommon::decode(object, preset.has_value(), prefixedTextFormatKeys);
    if (hasTextColor(kind)) parts.colors = WidgetTextColorCommon::decode(object);
    return parts;
}

WidgetTextParts WidgetTextParts::legacy(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset) {
    WidgetTextParts parts;
    parts.common = WidgetCommon::legacy(legacy, kind);
    const QSizeF box = legacyLayout(preset).box;
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), legacy.gridLocation(preset, box, legacyColumns(kind)), box);
    if (hasAlignablePart(kind))
        parts.alignable = std::make_unique<WidgetAlignableCommon>(legacy.alignment, WidgetWrapping::overflow);
    parts.format = legacy.textFormat();
    if (hasTextColor(kind)) parts.colors = legacy.textColors();
    return parts;
}

void WidgetTextParts::encode(nlohmann::ordered_json& object) const {
    common->encode(object);
    placement->encode(object);
    if (alignable) alignable->encode(object);
    format->encode(object, prefixedTextFormatKeys);
    if (colors) colors->encode(object);
}

} // namespace kestrin
