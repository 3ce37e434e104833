#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>

class QPainter;

namespace kestrin {

class CompositionGrid;

// The editing grid over the zoomed picture: dots at the grid points and
// half-step dashes between them, every fourth row and column in the accent
// colour, at the spacing of the active zoom division. Built as four batches
// (dots as round points, dashes as lines), each drawn in one call.
struct CompositionGridPaths {
    QList<QPointF> majorDots, minorDots;
    QList<QLineF> majorDashes, minorDashes;
    double lineWidth = 0;
    bool empty() const {
        return majorDots.isEmpty() && majorDashes.isEmpty() && minorDots.isEmpty() && minorDashes.isEmpty();
    }
};
CompositionGridPaths compositionGridPaths(const CompositionGrid& grid, double zoom, double sizeModifier,
                                          double dividerWidth);
void paintCompositionGrid(QPainter& painter, const CompositionGridPaths& paths, double opacity);

} // namespace kestrin
