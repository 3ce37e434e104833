#pragma once

#include <QColor>
#include <QSizeF>

#include <vector>

namespace kestrin {

// The editor grid of a composition, derived from its size; never stored.
// Made anew whenever a composition is made, decoded or resized. Main thread.
class CompositionGrid {
public:
    struct ZoomDivision {
        double zoom;
        double spacing;
        friend bool operator==(const ZoomDivision&, const ZoomDivision&) = default;
    };

    CompositionGrid() = default;
    // Empty (zero size, spacing 0, no divisions) for sides below 4 or not numbers.
    static CompositionGrid make(double width, double height);

    QSizeF size() const noexcept { return size_; }
    // A whole multiple of 4, so the zoom 2 and zoom 4 spacings are whole too.
    double spacing() const noexcept { return spacing_; }
    const std::vector<ZoomDivision>& zoomDivisions() const noexcept { return zoomDivisions_; }

    // The line colour of every grid: the palette's highlight, read once.
    static QColor lineColor();

private:
    QSizeF size_{0, 0};
    double spacing_ = 0;
    std::vector<ZoomDivision> zoomDivisions_;
};

} // namespace kestrin
