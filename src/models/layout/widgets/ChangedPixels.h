#pragma once

#include <QRect>
#include <QtGlobal>

#include <cstdint>
#include <cstring>

namespace kestrin {

// The box where two bitmaps of 32-bit pixels differ inside the rectangle,
// empty when they are the same there; each row compared once, and scanned
// from each end only where it differs. Rows by their first byte and stride.
inline QRect changedPixelBox(const uchar* before, qsizetype beforeStride, const uchar* after, qsizetype afterStride,
                             const QRect& inside) {
    if (inside.isEmpty()) return QRect();
    int top = -1, bottom = -1, left = inside.right() + 1, right = inside.left() - 1;
    const auto bytes = static_cast<std::size_t>(inside.width()) * 4;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(before + y * beforeStride);
        const auto* b = reinterpret_cast<const std::uint32_t*>(after + y * afterStride);
        if (std::memcmp(a + inside.left(), b + inside.left(), bytes) == 0) continue;
        int x = inside.left();
        while (a[x] == b[x]) ++x;
        if (x < left) left = x;
        x = inside.right();
        while (a[x] == b[x]) --x;
        if (x > right) right = x;
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace kestrin
