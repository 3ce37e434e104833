#include "models/layout/widgets/ConnectedCellsWidget.h"

#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetPlacement.h"

namespace kestrin {

ConnectedCellsWidget::ConnectedCellsWidget(Parts parts) : parts_(std::move(parts)) {}

ConnectedCellsWidget::Parts ConnectedCellsWidget::newParts(WidgetKind kind, bool enabled,
                                                           std::optional<QPointF> location, QSizeF size,
                                                           bool editable) {
    const QUuid id = QUuid::createUuid();
    Parts parts;
    parts.common = std::make_unique<WidgetCommon>(id, kind, title(kind).resolved(), enabled, editable);
    parts.placement = std::make_unique<WidgetPlacement>(id, location, size);
    parts.format = std::make_unique<WidgetTextFormatCommon>();
    parts.connection = std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId());
    return parts;
}

ConnectedCellsWidget::Parts ConnectedCellsWidget::duplicateParts(bool enabled, std::optional<QSizeF> scale) const {
    Parts parts;
    parts.common = WidgetCommon::duplicating(*parts_.common, enabled);
    parts.placement = WidgetPlacement::duplicating(*parts_.placement, parts.common->id(), scale);
    parts.format = WidgetTextFormatCommon::copying(*parts_.format);
    parts.connection = WidgetConnectionCommon::copying(*parts_.connection);
    return parts;
}

ConnectedCellsWidget::Parts ConnectedCellsWidget::convertParts(Widget& source, WidgetKind kind,
                                                               std::unique_ptr<WidgetConnectionCommon> connection) {
    Parts parts;
    parts.common = WidgetCommon::converting(source, kind, QUuid::createUuid());
    parts.placement = std::make_unique<WidgetPlacement>(parts.common->id(), source.placement().location(),
                                                        source.placement().size());
    parts.format = source.textFormat() ? WidgetTextFormatCommon::copying(*source.textFormat())
                                       : std::make_unique<WidgetTextFormatCommon>();
    parts.connection = std::move(connection);
    return parts;
}

void ConnectedCellsWidget::encodeParts(nlohmann::ordered_json& object) const {
    parts_.common->encode(object);
    parts_.placement->encode(object);
    parts_.format->encode(object, prefixedTextFormatKeys);
    parts_.connection->encode(object);
}

} // namespace kestrin
