#pragma once

#include <QRect>
#include <QtGlobal>

#include <cstdint>
#include <cstring>

namespace kestrin {

// The box where two bitmaps of 32-bit pixels differ inside the rectangle,
// empty when they are the same there. Rows by their first byte and stride.
// Each row is read once: once a box is found, pixel by pixel only where it
// differs beyond the box so far, else whether it differs inside it.
inline QRect changedPixelBox(const uchar* before, qsizetype beforeStride, const uchar* after, qsizetype afterStride,
                             const QRect& inside) {
    if (inside.isEmpty()) return QRect();
    const int first = inside.left(), last = inside.right();
    const auto bytes = [](int pixels) { return static_cast<std::size_t>(pixels) * 4; };
    int top = -1, bottom = -1, left = last + 1, right = first - 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(before + y * beforeStride);
        const auto* b = reinterpret_cast<const std::uint32_t*>(after + y * afterStride);
        if (top < 0) {
            if (std::memcmp(a + first, b + first, bytes(inside.width())) == 0) continue;
            top = bottom = y;
            int x = first;
            while (a[x] == b[x]) ++x;
            left = x;
            x = last;
            while (a[x] == b[x]) --x;
            right = x;
            continue;
        }
        bool differs = false;
        if (left > first && std::memcmp(a + first, b + first, bytes(left - first)) != 0) {
            int x = first;
            while (a[x] == b[x]) ++x;
            left = x;
            differs = true;
        }
        if (right < last && std::memcmp(a + right + 1, b + right + 1, bytes(last - right)) != 0) {
            int x = last;
            while (a[x] == b[x]) --x;
            right = x;
            differs = true;
        }
        if (differs || std::memcmp(a + left, b + left, bytes(right - left + 1)) != 0) bottom = y;
    }
    if (top < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace kestrin
