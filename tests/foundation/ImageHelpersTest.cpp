#include "foundation/ImageHelpers.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <limits>

namespace kestrin {
namespace {

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

TEST(ImageHelpers, ResizeFitsOrStretchesAndLeavesEmptyInputAlone) {
    struct Case {
        const char* name;
        QSize source;
        QSizeF target;
        bool fit;
        QSize expected;
    };
    const Case cases[] = {
        {"fit wide", {400, 200}, {100, 100}, true, {100, 50}},
        {"stretch", {400, 200}, {100, 100}, false, {100, 100}},
        {"fit tall", {200, 400}, {100, 100}, true, {50, 100}},
        {"fit grows", {40, 20}, {100, 100}, true, {100, 50}},
        {"thin line keeps a row", {1000, 1}, {100, 100}, true, {100, 1}},
        {"zero target", {400, 200}, {0, 100}, true, {400, 200}},
        {"negative target", {400, 200}, {-5, -5}, false, {400, 200}},
        {"not finite target", {400, 200}, {std::numeric_limits<double>::quiet_NaN(), 10}, true, {400, 200}},
        {"infinite target", {400, 200}, {std::numeric_limits<double>::infinity(), 10}, false, {400, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageHelpers::resized(picture(c.source.width(), c.source.height()), c.target, c.fit).size(),
                  c.expected);
    }
    EXPECT_TRUE(ImageHelpers::resized(QImage(), {100, 100}, true).isNull());
}

TEST(ImageHelpers, CompositingImageIsPremultipliedOrNone) {
    EXPECT_FALSE(ImageHelpers::compositingImage(QImage()).has_value());
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    const auto converted = ImageHelpers::compositingImage(translucent);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->format(), QImage::Format_ARGB32_Premultiplied);
    // The same colour, stored premultiplied.
    const QColor colour = converted->pixelColor(0, 0);
    EXPECT_EQ(colour.alpha(), 128);
    EXPECT_NEAR(colour.red(), 255, 2);
    EXPECT_NEAR(qRed(reinterpret_cast<const QRgb*>(converted->constBits())[0]), 128, 1);
}

} // namespace
} // namespace kestrin
