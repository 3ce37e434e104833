#pragma once

#include "models/layout/widgets/WidgetTextAttributes.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kestrin {

// Draws the text of a widget whose wrapping is truncate or wrap into one
// bitmap of the widget's box, made once per box size and reused for every
// draw. Owned by one handler; touched only on the widget handler queue.
class WidgetTextRenderer {
public:
    WidgetTextRenderer(WidgetTextAttributes attributes, QSizeF size);

    const WidgetTextAttributes& attributes() const noexcept { return attributes_; }
    QSizeF size() const noexcept { return size_; }
    // The drawing surface; none for a box under one pixel or one refused as too large.
    const std::optional<QImage>& bitmap() const noexcept { return bitmap_; }

    // Premultiplied RGBA at 72 dots per inch, each side truncated toward zero;
    // none when a side is not finite, below one pixel or above the largest
    // bitmap a widget may have.
    static std::optional<QImage> makeContext(double width, double height);

    // Replaces the attributes; a new bitmap only when the size differs.
    void update(WidgetTextAttributes attributes, double width, double height);

    // The band at the top of the box that holds the text, as wide as the box
    // and as high as the text (at most the box); none without a bitmap.
    std::optional<QImage> draw(const QString& text);

private:
    WidgetTextAttributes attributes_;
    QSizeF size_;
    std::optional<QImage> bitmap_;
};

namespace WidgetTextImage {
// The largest side of any widget text image: twice the largest output.
constexpr int maximumSide = 2 * 16384;

// The image of a text that may overflow its box: as large as the laid-out
// text, cut to maxSize (twice the output frame) so that no text can make an
// image of unbounded size. None for an empty layout.
std::optional<QImage> generate(const QString& text, const WidgetTextAttributes& attributes, QSizeF maxSize);

// A QImage in the format and resolution of widget text images.
QImage makeImage(int width, int height);
} // namespace WidgetTextImage

} // namespace kestrin
