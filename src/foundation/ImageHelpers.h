#pragma once

#include <QImage>
#include <QSizeF>

#include <optional>

namespace kestrin::ImageHelpers {

// The picture as a compositing input (premultiplied ARGB32); none when it
// holds no pixels.
std::optional<QImage> compositingImage(const QImage& image);

// The picture drawn at a new size: with fit, scaled to fit inside the target
// keeping its aspect ratio; without, stretched to the target. A picture or a
// target without area, or a size that is not finite, gives the picture
// unchanged; a side that would round to nothing keeps one pixel.
QImage resized(const QImage& image, QSizeF target, bool fit);

} // namespace kestrin::ImageHelpers
