#include "foundation/ImageHelpers.h"

#include <algorithm>
#include <cmath>

namespace kestrin::ImageHelpers {

namespace {
// Beyond this a target is a typo or hostile input, not a picture size.
constexpr double maximumSide = 16384;
} // namespace

std::optional<QImage> compositingImage(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull()) {
        return std::nullopt;
    }
    return converted;
}

QImage resized(const QImage& image, QSizeF target, bool fit) {
    const double w = target.width();
    const double h = target.height();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !std::isfinite(w) || !std::isfinite(h) ||
        w <= 0 || h <= 0) {
        return image;
    }
    double newWidth = w;
    double newHeight = h;
    if (fit) {
        const double ratio = std::min(w / image.width(), h / image.height());
        newWidth = image.width() * ratio;
        newHeight = image.height() * ratio;
    }
    const auto side = [](double value) { return int(std::clamp(std::round(value), 1.0, maximumSide)); };
    const QSize size(side(newWidth), side(newHeight));
    if (size == image.size()) {
        return image;
    }
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

} // namespace kestrin::ImageHelpers
