/*
 * Turns a composition's size and its zoom spacing into batches of dots and dashes, then paints
 * them. The first function works out the geometry, already scaled by zoom and size modifier, and
 * returns empty batches when there is no usable spacing. The second draws nothing for empty
 * batches and otherwise uses the line width stored beside them.
 */
#include "views/composition/CompositionGridView.h"

#include "models/layout/composition/CompositionGrid.h"
#include "views/composition/CanvasTransform.h"
#include "views/main/ResolutionContainer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrin {

CompositionGridPaths compositionGridPaths(const CompositionGrid& grid, double zoom, double sizeModifier,
                                          double dividerWidth) {
    CompositionGridPaths paths;
    const auto spacing = activeZoomDivisionSpacing(grid, zoom);
    // Written as a negated comparison so that a NaN spacing is turned away along with zero and
    // negative ones, before it becomes a divisor.
    if (!spacing || !(*spacing > 0)) return paths;
    const double s = *spacing;
    const double W = grid.size().width();
    const double H = grid.size().height();
    // Rounding up keeps a partial last cell: width 1000 at spacing 300 gives 4 columns, at 0, 300,
    // 600 and 900. An exact fit puts no column on the far edge: 900 gives 0, 300 and 600.
    const int cols = int(std::ceil(W / s));
    const int rows = int(std::ceil(H / s));
    const double scale = zoom * sizeModifier;
    const double step = s * scale;
    const double lw = step < 24 ? dividerWidth / 2 : dividerWidth;
    paths.lineWidth = lw;
    const double maxX = W * scale - lw;
    const double maxY = H * scale - lw;
    for (int r = 0; r < rows; ++r) {
        const bool majorRow = r % 4 == 0;
        const double y = r * step;
        for (int k = 0; k < cols; ++k) {
            const bool majorColumn = k % 4 == 0;
            const double x = k * step;
            // Row 0 and column 0 count as major, so minor dots never touch the border; major dots
            // need the explicit test.
            if (!majorRow && !majorColumn) paths.minorDots.push_back({x, y});
            else if (r != 0 && k != 0) paths.majorDots.push_back({x, y});
            // With a step of 40 the dash runs from x + 10 to x + 30, cut at maxX and left out when
            // it would start beyond it.
            if (r != 0 && x + step / 4 < maxX) {
                (majorRow ? paths.majorDashes : paths.minorDashes)
                    .push_back(QLineF(x + step / 4, y, std::min(maxX, x + 3 * step / 4), y));
            }
            if (k != 0 && y + step / 4 < maxY) {
                (majorColumn ? paths.majorDashes : paths.minorDashes)
                    .push_back(QLineF(x, y + step / 4, x, std::min(maxY, y + 3 * step / 4)));
            }
        }
    }
    return paths;
}

void paintCompositionGrid(QPainter& painter, const CompositionGridPaths& paths, double opacity) {
    if (paths.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    const QColor accent = ResolutionContainer::accentColor();
    // A round-capped point of the line width is a dot of that diameter.
    const auto pen = [&](const QColor& colour) {
        QPen pen(colour, paths.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        return pen;
    };
    painter.setPen(pen(accent));
    painter.drawPoints(paths.majorDots.constData(), int(paths.majorDots.size()));
    painter.drawLines(paths.majorDashes);
    painter.setPen(pen(Qt::white));
    painter.drawPoints(paths.minorDots.constData(), int(paths.minorDots.size()));
    painter.drawLines(paths.minorDashes);
    painter.restore();
}

} // namespace kestrin
