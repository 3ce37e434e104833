#include "models/recording/CompositionLayerStack.h"

#include "models/layout/widgets/WidgetTextRenderer.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstring>

namespace kestrin {
namespace {

std::shared_ptr<const CompositionLayer> layer(int x = 0, int width = 4) {
    auto made = std::make_shared<CompositionLayer>();
    made->image = QImage(width, 2, QImage::Format_ARGB32_Premultiplied);
    made->image.fill(Qt::white);
    made->frame = QRectF(x, 0, width, 2);
    return made;
}

std::vector<std::uint16_t> keys(const CompositionLayerStack& stack) {
    std::vector<std::uint16_t> result;
    for (const auto& entry : stack.entries()) result.push_back(entry.key);
    return result;
}

class CompositionLayerStackTest : public ::testing::Test {
protected:
    QUuid a = QUuid::createUuid();
    QUuid b = QUuid::createUuid();
    QUuid c = QUuid::createUuid();
    CompositionLayerStack stack;
};

TEST_F(CompositionLayerStackTest, LayersOfUnknownHandlersAreDropped) {
    EXPECT_FALSE(stack.updateLayer(a, layer()));
    stack.setHandlerOffsets({{a, 0}});
    EXPECT_FALSE(stack.updateLayer(b, layer()));
    EXPECT_FALSE(stack.updateLayers(b, std::nullopt, {{0, layer()}}));
    EXPECT_TRUE(stack.entries().empty());
}

TEST_F(CompositionLayerStackTest, ReplacedLayerKeepsItsPlaceAndNewOnesAreSortedIn) {
    stack.setHandlerOffsets({{a, 80}, {b, 40}, {c, 0}});
    ASSERT_TRUE(stack.updateLayer(a, layer()));
    const auto second = layer(1);
    ASSERT_TRUE(stack.updateLayer(b, layer()));
    ASSERT_TRUE(stack.updateLayer(b, second));
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{40, 80}));
    EXPECT_EQ(stack.entries()[0].layer, second);
    // A handler lower in the stack drawn for the first time goes under the others.
    ASSERT_TRUE(stack.updateLayer(c, layer()));
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{0, 40, 80}));
}

TEST_F(CompositionLayerStackTest, SubLayersAreRemovedThenStored) {
    stack.setHandlerOffsets({{a, 40}});
    ASSERT_TRUE(stack.updateLayers(a, std::nullopt, {{0, layer()}, {1, layer()}, {2, layer()}}));
    const auto replacement = layer(3);
    ASSERT_TRUE(stack.updateLayers(a, std::set<std::uint16_t>{0, 2}, {{2, replacement}}));
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{41, 42}));
    EXPECT_EQ(stack.entries()[1].layer, replacement);
    // A new sub-layer first and a replaced one last still leave key order.
    ASSERT_TRUE(stack.updateLayers(a, std::nullopt, {{0, layer()}, {2, layer()}}));
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{40, 41, 42}));
}

TEST_F(CompositionLayerStackTest, RemovingAHandlerTakesExactlyItsBlock) {
    stack.setHandlerOffsets({{a, 0}, {b, 40}, {c, 80}});
    stack.updateLayers(a, std::nullopt, {{39, layer()}});
    stack.updateLayers(b, std::nullopt, {{0, layer()}, {39, layer()}});
    stack.updateLayers(c, std::nullopt, {{0, layer()}});
    stack.removeLayers(b);
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{39, 80}));
    EXPECT_EQ(stack.handlerOffsets().size(), 3u); // the handler keeps its slot
    stack.removeLayers(c, std::set<std::uint16_t>{0});
    EXPECT_EQ(keys(stack), (std::vector<std::uint16_t>{39}));
    stack.removeLayers(std::nullopt);
    EXPECT_TRUE(stack.entries().empty());
    EXPECT_TRUE(stack.handlerOffsets().empty());
}

// Moved layers always end up in key order: after a widget is removed no new
// key comes to sort them, so an unsorted move would stay wrong.
TEST_F(CompositionLayerStackTest, NewTableMovesLayersWithTheirHandlersInKeyOrder) {
    stack.setHandlerOffsets({{a, 0}, {b, 40}, {c, 80}});
    const auto la = layer(), lb0 = layer(), lb5 = layer(), lc = layer();
    stack.updateLayer(a, la);
    stack.updateLayers(b, std::nullopt, {{0, lb0}, {5, lb5}});
    stack.updateLayer(c, lc);
    const auto before = stack.generation();
    EXPECT_FALSE(stack.setHandlerOffsets({{a, 0}, {b, 40}, {c, 80}}));
    EXPECT_EQ(stack.generation(), before);

    // b goes to the bottom, c is removed, a moves up.
    ASSERT_TRUE(stack.setHandlerOffsets({{b, 0}, {a, 40}}));
    ASSERT_EQ(keys(stack), (std::vector<std::uint16_t>{0, 5, 40}));
    EXPECT_EQ(stack.entries()[0].layer, lb0);
    EXPECT_EQ(stack.entries()[1].layer, lb5);
    EXPECT_EQ(stack.entries()[2].layer, la);
}

TEST_F(CompositionLayerStackTest, ConvertedLayersAreClippedToTheFrameAndRebuiltOnlyAfterAChange) {
    stack.setHandlerOffsets({{a, 0}, {b, 40}});
    stack.updateLayer(a, layer(0, 8));
    stack.updateLayer(b, layer(60, 8)); // outside a 64-wide frame but for 4 columns
    const auto& first = stack.converted(64, 16, PixelFormat::bgra);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]->x(), 60);
    EXPECT_EQ(first[1]->width(), 4);
    const auto kept = first[0];
    EXPECT_EQ(stack.converted(64, 16, PixelFormat::bgra)[0], kept);
    stack.updateLayer(b, layer(200, 8)); // wholly outside: not drawn
    const auto& second = stack.converted(64, 16, PixelFormat::bgra);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], kept); // the unchanged layer is not converted again
    EXPECT_EQ(stack.converted(64, 16, PixelFormat::nv12)[0]->format(), PixelFormat::nv12);
}

// A widget's new layer may be made where another's freed one was; each layer
// is still drawn as itself, at its own place, however the memory is reused.
TEST_F(CompositionLayerStackTest, ALayerMadeWhereAFreedOneWasIsConvertedAfresh) {
    stack.setHandlerOffsets({{a, 0}, {b, 40}});
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int x = 2 * round;
        stack.updateLayer(a, layer(x, 4));
        stack.updateLayer(b, layer(x + 30, 6));
        ASSERT_EQ(stack.converted(200, 16, PixelFormat::bgra).size(), 2u);
        // The first is replaced (its old layer freed at once), then a new
        // layer of the same size is made for the second.
        stack.updateLayer(a, layer(x + 1, 4));
        stack.updateLayer(b, layer(x + 31, 6));
        const auto& drawn = stack.converted(200, 16, PixelFormat::bgra);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0]->x(), x + 1);
        EXPECT_EQ(drawn[0]->width(), 4);
        EXPECT_EQ(drawn[1]->x(), x + 31);
        EXPECT_EQ(drawn[1]->width(), 6);
    }
}

// A layer drawn again at its place is converted again only inside the box
// of the pixels that changed; whatever rows and columns the changes take,
// it must hold what a fresh conversion of the new image holds.
TEST_F(CompositionLayerStackTest, ALayerDrawnAgainConvertsLikeAFreshOne) {
    stack.setHandlerOffsets({{a, 0}});
    QImage image(40, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 20, 90, 40 + x * 5)));
    const std::vector<std::vector<QPoint>> changes{
        {{5, 3}},
        // A later row reaches further left, a later one further right.
        {{20, 2}, {3, 6}, {37, 9}},
        {{0, 0}, {39, 11}},
        {{20, 5}, {21, 5}, {10, 6}, {35, 6}, {12, 8}},
    };
    const auto drawn = [&](const QImage& picture) {
        auto made = std::make_shared<CompositionLayer>();
        made->image = picture;
        made->frame = QRectF(3, 1, picture.width(), picture.height());
        stack.updateLayer(a, made);
        return stack.converted(64, 16, PixelFormat::nv12).at(0);
    };
    drawn(image);
    int shade = 0;
    for (const auto& pixels : changes) {
        image = image.copy();
        for (const auto& p : pixels) image.setPixel(p, qRgba(255, shade, 0, 255));
        shade += 60;
        const auto converted = drawn(image);
        const auto fresh = PixelBufferLayer::make(image, 3, 1, PixelFormat::nv12);
        ASSERT_EQ(converted->planeCount(), fresh->planeCount());
        for (int plane = 0; plane < fresh->planeCount(); ++plane) {
            const auto got = converted->plane(plane);
            const auto want = fresh->plane(plane);
            ASSERT_EQ(got.rows * got.rowBytes, want.rows * want.rowBytes);
            const auto bytes = static_cast<std::size_t>(want.rows * want.rowBytes);
            EXPECT_EQ(std::memcmp(got.values, want.values, bytes), 0) << "plane " << plane;
            if (want.alpha) {
                EXPECT_EQ(std::memcmp(got.alpha, want.alpha, bytes), 0) << "plane " << plane;
            }
        }
    }
}

// A layer that names where it differs from the image before it is compared
// and converted only there; the frame must still get what a fresh
// conversion gives, also when two drawings came between two frames, when
// the damage names an image the compositor never converted, and when the
// frame's left or right edge cuts the layer.
TEST_F(CompositionLayerStackTest, ALayerWithItsDamageConvertsLikeAFreshOne) {
    struct Step {
        std::vector<QRect> changes;          // the pixels drawn anew
        std::optional<std::vector<QRect>> damage;
        bool convert = true;                 // a frame comes after it
        bool staleSince = false;             // the damage names some other image
    };
    const std::vector<Step> steps{
        {{QRect(5, 3, 4, 2)}, std::vector{QRect(4, 2, 6, 4)}},
        {{QRect(20, 1, 3, 3), QRect(30, 8, 2, 3)}, std::vector{QRect(20, 1, 3, 3), QRect(29, 7, 4, 5)}},
        // Two drawings before the next frame: both damages count.
        {{QRect(1, 1, 2, 2)}, std::vector{QRect(1, 1, 2, 2)}, false},
        {{QRect(36, 9, 3, 2)}, std::vector{QRect(36, 9, 3, 2)}},
        // Of no use: the whole image is compared.
        {{QRect(10, 10, 5, 1)}, std::vector{QRect(0, 0, 1, 1)}, true, true},
        {{QRect(0, 0, 40, 12)}, std::nullopt},
        // Drawn again the same: nothing to convert.
        {{}, std::vector<QRect>{}},
    };
    for (const int left : {3, -5, 30}) {
        SCOPED_TRACE(left);
        CompositionLayerStack stack;
        stack.setHandlerOffsets({{a, 0}});
        QImage image(40, 12, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 20, 90, 40 + x * 5)));
        const auto place = [&](const QImage& picture, std::optional<CompositionLayer::Damage> damage) {
            auto made = std::make_shared<CompositionLayer>();
            made->image = picture;
            made->frame = QRectF(left, 1, picture.width(), picture.height());
            made->damage = std::move(damage);
            stack.updateLayer(a, made);
        };
        place(image, std::nullopt);
        stack.converted(64, 16, PixelFormat::nv12);
        int shade = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& step = steps[i];
            const qint64 since = step.staleSince ? image.copy().cacheKey() : image.cacheKey();
            image = image.copy();
            for (const auto& r : step.changes)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) image.setPixel(x, y, qRgba(255, shade, 0, 255));
            shade += 40;
            place(image, step.damage ? std::optional(CompositionLayer::Damage{since, *step.damage}) : std::nullopt);
            if (!step.convert) continue;
            const auto converted = stack.converted(64, 16, PixelFormat::nv12).at(0);
            const QRect visible = QRect(left, 1, 40, 12).intersected(QRect(0, 0, 64, 16));
            const auto fresh = PixelBufferLayer::make(image.copy(visible.translated(-left, -1)), visible.x(),
                                                      visible.y(), PixelFormat::nv12);
            auto frame = PixelBuffer::make(64, 16, PixelFormat::nv12);
            for (int p = 0; p < frame->planeCount(); ++p)
                std::memset(frame->plane(p).data, 70, static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows));
            auto expected = frame->copy();
            converted->blend(*frame);
            fresh->blend(*expected);
            for (int p = 0; p < frame->planeCount(); ++p) {
                const auto got = converted->plane(p);
                const auto want = fresh->plane(p);
                ASSERT_EQ(got.rows * got.rowBytes, want.rows * want.rowBytes);
                EXPECT_EQ(std::memcmp(got.values, want.values, static_cast<std::size_t>(want.rows * want.rowBytes)), 0)
                    << "plane " << p;
                EXPECT_EQ(std::memcmp(frame->plane(p).data, expected->plane(p).data,
                                      static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows)),
                          0)
                    << "frame plane " << p;
            }
        }
    }
}

// A text redrawn by its changed glyphs names where it changed, and the
// compositor converts only there: each frame must get what a fresh
// conversion of a whole drawing gives, through a run of points, with the
// glow, when two drawings come between frames and after a drawing made
// whole, in every frame format.
TEST_F(CompositionLayerStackTest, ATextRedrawnByItsChangedGlyphsGivesTheFrameOfAWholeDrawing) {
    WidgetTextFormatData format;
    const auto attributes = WidgetHandlerTextFormat::makeTextAttributes(
        format, WidgetPlatformColors{Qt::white, QColor(255, 0, 0), std::nullopt},
        WidgetAlignableData{WidgetAlignment::topLeading, WidgetWrapping::overflow}, 1);
    const QSizeF limit(3840, 2160);
    const struct {
        const char* text;
        bool frame;
    } steps[] = {
        {"1 x: 80.990m y: 40.495m", true},  {"1 x: 81.323m y: 40.662m", true},
        {"1 x: 81.324m y: 40.662m", false}, {"1 x: 81.329m y: 47.662m", true},
        {"1 x: 81.329m y: 47.662m z", true}, {"1 x: 11.111m y: 11.111m z", true},
        {"1 x: 11.111m y: 11.111m z", true},
    };
    for (const auto pixelFormat : {PixelFormat::nv12, PixelFormat::i420, PixelFormat::bgra}) {
        SCOPED_TRACE(int(pixelFormat));
        CompositionLayerStack stack;
        stack.setHandlerOffsets({{a, 0}});
        WidgetTextRedrawing redrawing;
        int partial = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.text);
            const QString text = QString::fromUtf8(step.text);
            const auto image = redrawing.generate(text, attributes, limit);
            ASSERT_TRUE(image);
            partial += redrawing.lastDrawWasPartial() && redrawing.lastDamage();
            auto made = std::make_shared<CompositionLayer>();
            made->image = *image;
            made->frame = QRectF(7, 5, image->width(), image->height());
            made->damage = redrawing.lastDamage();
            stack.updateLayer(a, made);
            if (!step.frame) continue;
            const auto converted = stack.converted(640, 80, pixelFormat).at(0);
            const auto whole = WidgetTextImage::generate(text, attributes, limit);
            ASSERT_TRUE(whole);
            const auto fresh =
                PixelBufferLayer::make(whole->convertToFormat(QImage::Format_ARGB32_Premultiplied), 7, 5, pixelFormat);
            auto frame = PixelBuffer::make(640, 80, pixelFormat);
            for (int p = 0; p < frame->planeCount(); ++p)
                std::memset(frame->plane(p).data, 70,
                            static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows));
            auto expected = frame->copy();
            converted->blend(*frame);
            fresh->blend(*expected);
            for (int p = 0; p < frame->planeCount(); ++p) {
                EXPECT_EQ(std::memcmp(frame->plane(p).data, expected->plane(p).data,
                                      static_cast<std::size_t>(frame->plane(p).stride * frame->plane(p).rows)),
                          0)
                    << "frame plane " << p;
            }
        }
        EXPECT_GE(partial, 4);
    }
}

} // namespace
} // namespace kestrin
