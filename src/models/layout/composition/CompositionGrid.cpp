/*
 * Derives the editor grid from a composition's size. The two sides become a target spacing,
 * weighted by how the shape compares with 1920 x 1080, and a search then looks outwards from that
 * target for a multiple of 4 that fits the sides. A size it cannot use gives the empty grid.
 */
#include "models/layout/composition/CompositionGrid.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kestrin {

namespace {

// Searches near the target for a multiple of 4 that divides both sides, or
// at least one of them; the tolerances decide how far a better divisor may lie.
std::int64_t searchSpacing(std::int64_t target, std::int64_t w, std::int64_t h) {
    const std::int64_t near = static_cast<std::int64_t>(double(target) * 0.2);
    const std::int64_t far = static_cast<std::int64_t>(double(target) * 0.4);
    const std::int64_t upLimit = std::min(w, h);
    std::optional<std::int64_t> oneSide;
    std::optional<std::int64_t> any;
    std::int64_t down = target;
    std::int64_t up = target;
    bool nextIsDown = true;
    const auto divides = [](std::int64_t side, std::int64_t c) { return c != 0 && side % c == 0; };
    while (true) {
        const bool downLeft = down >= 1;
        const bool upLeft = up <= upLimit;
        std::int64_t c;
        // Alternates down and up, so nearer candidates come first: 60, 60, 59, 61, 58, 62.
        if (downLeft && (nextIsDown || !upLeft)) {
            c = down--;
            nextIsDown = false;
        } else if (upLeft) {
            c = up++;
            nextIsDown = true;
        } else {
            return 4;
        }
        const std::int64_t d = std::llabs(c - target);
        if (d >= far) {
            // Past the far limit a kept divisor of one side wins over a kept plain multiple of 4.
            if (oneSide) return *oneSide;
            if (any) return *any;
        }
        if (c <= 0 || c % 4 != 0) continue;
        const bool dw = divides(w, c);
        const bool dh = divides(h, c);
        if (d < near) {
            // A size of 3840 x 1080 has a target of about 102: 96 divides only the width and is
            // kept, but the search goes on to 120, which divides both.
            if (dw && dh) return c;
            if ((dw || dh) && !oneSide) {
                oneSide = c;
            } else if (!any) {
                any = c;
            }
        } else if (d < far) {
            if (!oneSide && (dw || dh)) return c;
            if (!any) any = c;
        } else {
            return c;
        }
    }
}

} // namespace

CompositionGrid CompositionGrid::make(double width, double height) {
    CompositionGrid grid;
    // Written as negations so that NaN fails too.
    if (!(width >= 4) || !(height >= 4) || !std::isfinite(width) || !std::isfinite(height)) return grid;
    const bool portrait = height > width;
    const double refW = portrait ? 1080 : 1920;
    const double refH = portrait ? 1920 : 1080;
    const bool widthHeavier = (refW / refH) < (width / height);
    const double wWeight = widthHeavier ? 0.7 : 0.3;
    const double hWeight = widthHeavier ? 0.3 : 0.7;
    const double t = 60 * (wWeight * width / refW + hWeight * height / refH);
    // Checked before the cast, which is undefined for a value outside int64.
    if (!(t < 1e12)) return grid; // sides far beyond any output
    const auto target = static_cast<std::int64_t>(t);
    if (target <= 0) return grid;
    const std::int64_t spacing =
        searchSpacing(target, static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    grid.size_ = QSizeF(width, height);
    grid.spacing_ = double(spacing);
    // 1920 x 1080 gives 60, 30 and 15.
    grid.zoomDivisions_ = {{1, double(spacing)}, {2, double(spacing / 2)}, {4, double(spacing / 2 / 2)}};
    return grid;
}

QColor CompositionGrid::lineColor() {
    static const QColor color = QGuiApplication::palette().color(QPalette::Highlight);
    return color;
}

} // namespace kestrin
