#pragma once

// The picture a menu row starts with, as drawn: the first run of columns
// with dark ink in the row (a gap parts it from the title). Header only: the
// views tests include it, the support library does not link the widgets.
#include <QImage>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace kestrin::test {

inline QSize leadingPicture(const QImage& drawn, const QRect& row) {
    int first = -1, last = -1, top = row.bottom(), bottom = row.top();
    for (int x = row.left(); x <= row.right(); ++x) {
        bool ink = false;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (drawn.pixelColor(x, y).lightness() >= 110) continue;
            ink = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (ink && first < 0) first = x;
        if (ink) last = x;
        if (!ink && first >= 0) break;
    }
    return first < 0 ? QSize() : QSize(last - first + 1, bottom - top + 1);
}

} // namespace kestrin::test
