#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetParts.h"

#include <nlohmann/json.hpp>

#include <QObject>

#include <memory>
#include <optional>

namespace kestrin {

class WidgetCommon;
class WidgetPlacement;

// The shape of a widget that draws one connection's data as cells in one
// text format (a grid of lights, a row of fader strips): the common part,
// the placement, the text format and the connection, and no styles. A
// family's cell widget derives from it and keeps its own look and cells.
// Main thread.
class ConnectedCellsWidget : public QObject, public Widget {
    Q_OBJECT
public:
    struct Parts {
        std::unique_ptr<WidgetCommon> common;
        std::unique_ptr<WidgetPlacement> placement;
        std::unique_ptr<WidgetTextFormatCommon> format;
        std::unique_ptr<WidgetConnectionCommon> connection;
    };

    WidgetCommon& common() override { return *parts_.common; }
    WidgetPlacement& placement() override { return *parts_.placement; }
    WidgetConnectionCommon* connection() override { return parts_.connection.get(); }
    WidgetTextFormatCommon* textFormat() override { return parts_.format.get(); }

protected:
    explicit ConnectedCellsWidget(Parts parts);

    // A new widget: the default text format, bound to no connection.
    static Parts newParts(WidgetKind kind, bool enabled, std::optional<QPointF> location, QSizeF size,
                          bool editable);
    // This widget's parts again, under a new id.
    Parts duplicateParts(bool enabled, std::optional<QSizeF> scale) const;
    // From a widget of another kind: its frame and text format (or the
    // default), with the connection part given.
    static Parts convertParts(Widget& source, WidgetKind kind, std::unique_ptr<WidgetConnectionCommon> connection);
    // Common, placement, the prefixed text format and the connection, in that order.
    void encodeParts(nlohmann::ordered_json& object) const;

    // The frame, text format and connection every cell handler is given.
    template <class S>
    S handlerSettings(const WidgetData& data) {
        S settings;
        settings.data = data;
        settings.format = *textFormatData();
        settings.connection = WidgetConnectionData{parts_.connection->connectionId()};
        return settings;
    }
    // Hands settings to the widget's live handler when it is an H.
    template <class H, class S>
    static WidgetReconfiguration reconfigurationOf(const WidgetData& data, S settings, const Resolution& resolution) {
        return {data.id, [settings = std::move(settings), resolution](WidgetHandler& handler) {
                    if (auto* h = dynamic_cast<H*>(&handler)) h->configure(settings, resolution);
                }};
    }

    Parts parts_;
};

} // namespace kestrin
