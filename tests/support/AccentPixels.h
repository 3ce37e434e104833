#pragma once

// How many pixels of a drawn picture are in a colour's hue (a style shades
// a tint a little lighter or darker). Header only: the views tests include
// it, the support library does not link the widgets.
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cmath>

namespace kestrin::test {

inline int pixelsOfHue(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 60 && pixel.hsvSaturation() > 80 && std::abs(pixel.hsvHue() - colour.hsvHue()) < 12)
                ++count;
        }
    }
    return count;
}

// The widget as drawn on screen, in the accent colour of its palette.
inline int accentPixels(QWidget& widget, const QRect& area = {}) {
    const QImage drawn = widget.grab(area.isNull() ? widget.rect() : area).toImage();
    return pixelsOfHue(drawn, widget.palette().color(QPalette::Active, QPalette::Highlight));
}

// The mark of a check box (its indicator alone, not the label), in the accent
// colour.
inline int accentMarkPixels(QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    return accentPixels(box, box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box));
}

} // namespace kestrin::test
