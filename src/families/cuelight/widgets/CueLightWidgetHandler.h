#pragma once

#include "families/cuelight/model/WidgetCueLightHandler.h"
#include "families/cuelight/widgets/CueLightWidgetData.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QImage>

#include <optional>

namespace kestrin {

// What the grid handler is made and reconfigured from.
struct CueLightHandlerSettings {
    WidgetData data;
    WidgetTextFormatData format;
    WidgetConnectionData connection;
    CueLightWidgetData grid;
};

// Draws a cue-light widget's grid and hands it over as the widget's layer:
// completely on a full push of the levels, else only the discs of the
// lights that changed. Until the first levels, and while the connection is
// unassigned or disabled, it shows the waiting text or the placeholder.
// Widget handler queue after construction.
class CueLightWidgetHandler : public WidgetTextHandler, public WidgetCueLightHandler {
public:
    CueLightWidgetHandler(const CueLightHandlerSettings& settings, const Resolution& resolution,
                          std::weak_ptr<WidgetHandlerHost> composition);

    // The old picture stays until the next levels draw the new layout.
    void configure(const CueLightHandlerSettings& settings, const Resolution& resolution);
    void applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) override;

    const std::set<std::int64_t>& lightIndexes() const override { return grid_.lightIndexes(); }
    void update(const CueLightChanges& lightStates, bool redraw) override;

    const std::optional<QImage>& image() const noexcept { return image_; }
    const CueLightWidgetData& grid() const noexcept { return grid_; }
    // The grid image when there is one, the text otherwise.
    void renderGrid();

private:
    void apply(const CueLightHandlerSettings& settings, const Resolution& resolution);

    std::optional<QImage> image_;
    std::optional<QImage> cachedImage_;
    CueLightWidgetData grid_;
};

} // namespace kestrin
