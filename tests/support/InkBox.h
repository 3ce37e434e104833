#pragma once

// Where a widget's drawn text or symbol stands within it: the box of its dark
// ink. Header only: the views tests include it, the support library does not
// link the widgets.
#include <QImage>
#include <QRect>
#include <QWidget>

namespace kestrin::test {

inline QRect inkBox(QWidget& widget) {
    const QImage drawn = widget.grab().toImage();
    QRect box;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y).lightness() < 110) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace kestrin::test
