#include "foundation/AllocatorSettings.h"
#include "models/layout/LayoutTestSupport.h"

#include "models/layout/widgets/WidgetTextRenderer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::widget_text_renderer_test {
using namespace test;

namespace {

WidgetTextAttributes attributes(WidgetAlignment alignment = WidgetAlignment::topLeading,
                                WidgetWrapping wrapping = WidgetWrapping::wrap, double size = 27,
                                std::optional<QColor> glow = std::nullopt) {
    WidgetTextFormatData format;
    format.fontSize = {size};
    format.font = WidgetFont::arial;
    return WidgetHandlerTextFormat::makeTextAttributes(format, WidgetPlatformColors{Qt::white, glow, std::nullopt},
                                                       WidgetAlignableData{alignment, wrapping}, 1);
}

int opaquePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

TEST(WidgetTextRenderer, ContextIsKeptForTheSameSizeAndRemadeForAnother) {
    WidgetTextRenderer renderer(attributes(), QSizeF(480, 240));
    ASSERT_TRUE(renderer.bitmap());
    EXPECT_EQ(renderer.bitmap()->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(renderer.bitmap()->logicalDpiX(), 72);
    const uchar* before = renderer.bitmap()->constBits();
    renderer.update(attributes(WidgetAlignment::center), 480, 240);
    EXPECT_EQ(renderer.bitmap()->constBits(), before);
    EXPECT_EQ(renderer.attributes().horizontalAlignment, Qt::AlignHCenter);
    renderer.update(attributes(), 481, 240);
    EXPECT_EQ(renderer.bitmap()->width(), 481);
    renderer.update(attributes(), std::nan(""), 240);
    EXPECT_FALSE(renderer.bitmap());
}

TEST(WidgetTextRenderer, RefusesBoxesThatCannotOrMustNotBeAllocated) {
    const struct {
        double w, h;
        bool made;
    } cases[] = {{0.9, 100, false}, {100, 0, false},      {-5, 10, false},       {INFINITY, 10, false},
                 {1, 1, true},      {100.9, 50.5, true},  {40000, 10, false},    {30000, 30000, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(WidgetTextRenderer::makeContext(c.w, c.h).has_value(), c.made) << c.w << " x " << c.h;
    }
    EXPECT_EQ(WidgetTextRenderer::makeContext(100.9, 50.5)->size(), QSize(100, 50));
    WidgetTextRenderer none(attributes(), QSizeF(0.5, 10));
    EXPECT_FALSE(none.draw(QStringLiteral("text")));
}

TEST(WidgetTextRenderer, TheBandHoldsTheTextAndNothingOfAnEarlierOne) {
    WidgetTextRenderer renderer(attributes(), QSizeF(480, 240));
    const auto long_ = renderer.draw(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    ASSERT_TRUE(long_);
    EXPECT_EQ(long_->width(), 480);
    EXPECT_GT(long_->height(), 40); // wrapped onto two lines
    const auto short_ = renderer.draw(QStringLiteral("i"));
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->width(), 480);
    EXPECT_LT(short_->height(), long_->height());
    // Only the single glyph is left: the right part of the box is clear.
    EXPECT_EQ(opaquePixels(short_->copy(40, 0, 440, short_->height())), 0);
    EXPECT_GT(opaquePixels(*short_), 0);
}

// The columns holding any ink, first and last; none for a clear image.
std::optional<std::pair<int, int>> inkColumns(const QImage& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    if (last < 0) return std::nullopt;
    return std::pair{first, last};
}

// The glow spreads evenly around the text wherever it stands in a wide box,
// and stops within its reach (three passes of the blur's half width).
TEST(WidgetTextRenderer, TheGlowSpreadsAroundTheTextOnEverySide) {
    for (const auto alignment : {WidgetAlignment::topLeading, WidgetAlignment::top, WidgetAlignment::topTrailing}) {
        WidgetTextRenderer plain(attributes(alignment, WidgetWrapping::wrap, 36), QSizeF(900, 80));
        WidgetTextRenderer glowing(attributes(alignment, WidgetWrapping::wrap, 36, QColor(255, 0, 0)), QSizeF(900, 80));
        const auto text = plain.draw(QStringLiteral("12:34:56.78"));
        const auto glow = glowing.draw(QStringLiteral("12:34:56.78"));
        ASSERT_TRUE(text && glow);
        const auto ink = inkColumns(*text);
        const auto spread = inkColumns(*glow);
        ASSERT_TRUE(ink && spread);
        const int left = ink->first - spread->first;
        const int right = spread->second - ink->second;
        // At the box's edge the glow is cut; elsewhere it reaches out, as far on both sides.
        if (ink->first > 30) {
            EXPECT_GE(left, 3) << int(alignment);
        }
        if (ink->second < 870) {
            EXPECT_GE(right, 3) << int(alignment);
        }
        if (ink->first > 30 && ink->second < 870) {
            EXPECT_NEAR(left, right, 2) << int(alignment);
        }
        EXPECT_LE(left, 3 * 5 + 2);
        EXPECT_LE(right, 3 * 5 + 2);
    }
}

TEST(WidgetTextRenderer, TextTallerThanTheBoxFillsTheBoxAndStopsAtTheLastWholeLine) {
    WidgetTextRenderer renderer(attributes(), QSizeF(200, 70));
    const auto image = renderer.draw(QStringLiteral("one two three four five six seven eight nine ten"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 70));
}

TEST(WidgetTextRenderer, TruncationKeepsOneLinePerParagraph) {
    WidgetTextRenderer renderer(attributes(WidgetAlignment::topLeading, WidgetWrapping::truncate), QSizeF(200, 200));
    const auto one = renderer.draw(QStringLiteral("a very long text that cannot fit into the box at all"));
    const auto two = renderer.draw(QStringLiteral("first paragraph that is long\nsecond paragraph that is long"));
    ASSERT_TRUE(one && two);
    EXPECT_LT(one->height(), 40);
    EXPECT_GT(two->height(), one->height());
    EXPECT_LT(two->height(), 3 * one->height());
}

TEST(WidgetTextImage, OverflowImageIsAsLargeAsTheTextButNeverBeyondTwiceTheFrame) {
    const auto small = WidgetTextImage::generate(QStringLiteral("Cue 12"), attributes(WidgetAlignment::topLeading,
                                                                                       WidgetWrapping::overflow),
                                                 QSizeF(3840, 2160));
    ASSERT_TRUE(small);
    EXPECT_LT(small->width(), 200);
    EXPECT_GT(small->width(), 40);
    // A 64 KB label, as one datagram could carry, at the largest size.
    const QString huge(65536, QLatin1Char('W'));
    const auto capped = WidgetTextImage::generate(
        huge, attributes(WidgetAlignment::topLeading, WidgetWrapping::overflow, 1e6), QSizeF(3840, 2160));
    ASSERT_TRUE(capped);
    EXPECT_LE(capped->width(), 3840);
    EXPECT_LE(capped->height(), 2160);
    EXPECT_FALSE(WidgetTextImage::generate(QString(), attributes(), QSizeF(100, 100)));
}

// A one-line text that overflows its box comes out exactly as a layout
// made afresh at the line's natural width draws it, whatever the alignment
// (the date/time widget redraws such a text on every frame).
TEST(WidgetTextImage, AOneLineTextIsDrawnAsALayoutMadeAtItsNaturalWidth) {
    const QImage device = WidgetTextImage::makeImage(1, 1);
    for (const auto alignment :
         {WidgetAlignment::topLeading, WidgetAlignment::center, WidgetAlignment::bottomTrailing}) {
        for (const QString& text : {QStringLiteral("12:34:56.78"), QStringLiteral("Tue 29 Dec 2026")}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(alignment) << " " << text.toStdString());
            const auto format = attributes(alignment, WidgetWrapping::overflow);
            const auto image = WidgetTextImage::generate(text, format, QSizeF(3840, 2160));
            ASSERT_TRUE(image);
            QTextOption option;
            option.setAlignment(format.horizontalAlignment.value_or(Qt::AlignLeft));
            option.setWrapMode(QTextOption::NoWrap);
            QTextLayout measure(text, format.font, const_cast<QImage*>(&device));
            measure.setTextOption(option);
            measure.beginLayout();
            QTextLine measured = measure.createLine();
            measured.setLineWidth(1e7);
            const double width = std::max(measured.naturalTextWidth(), 1.0);
            measure.endLayout();
            QTextLayout layout(text, format.font, const_cast<QImage*>(&device));
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            QImage expected = WidgetTextImage::makeImage(int(std::ceil(line.naturalTextWidth())),
                                                         int(std::ceil(line.height())));
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.setPen(format.foreground);
                layout.draw(&painter, QPointF(0, 0));
            }
            EXPECT_EQ(*image, expected);
        }
    }
}

// A text of several lines (a cue's notes) comes out as large as its own
// layout: the widest line across, the lines' heights down, nothing around
// them, so a caller never needs to cut it to the text's size.
TEST(WidgetTextImage, ALinedTextIsAsLargeAsItsLines) {
    const auto format = attributes(WidgetAlignment::topLeading, WidgetWrapping::overflow);
    const QSizeF limit(3840, 2160);
    const auto first = WidgetTextImage::generate(QStringLiteral("Doors close"), format, limit);
    const auto second = WidgetTextImage::generate(QStringLiteral("Cue the orchestra pit"), format, limit);
    const auto both = WidgetTextImage::generate(QStringLiteral("Doors close\nCue the orchestra pit"), format, limit);
    ASSERT_TRUE(first && second && both);
    EXPECT_EQ(both->width(), std::max(first->width(), second->width()));
    // Each line alone is rounded up to whole pixels; together only once.
    EXPECT_LE(both->height(), first->height() + second->height());
    EXPECT_GE(both->height(), first->height() + second->height() - 1);
    // The second line is drawn below the first, inside the image.
    int lowest = -1;
    for (int y = 0; y < both->height(); ++y)
        for (int x = 0; x < both->width(); ++x)
            if (qAlpha(both->pixel(x, y)) > 0) lowest = y;
    EXPECT_GE(lowest, first->height());
}

// A handler of the test family installed in a composition model whose layers
// go to a probe.
struct Live {
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    FakeConnectionDocument document;
    std::shared_ptr<CompositionModel> model = CompositionModel::make(sink, &document);
    std::shared_ptr<TestTextWidget> widget;
    Resolution resolution{1920, 1080};
    // The model gives layer slots to the widgets of a composition.
    std::unique_ptr<Composition> composition;

    std::shared_ptr<FakeConnection> connection = makeConnection<FakeConnection>(ConnectionKind::ma3);

    // Bound to a connected connection unless told otherwise, so data shows.
    explicit Live(QPointF location = {100, 50}, QSizeF size = {300, 100},
                  WidgetAlignment alignment = WidgetAlignment::topLeading, bool bound = true) {
        widget = TestTextWidget::make(true, location, size, alignment);
        composition = std::make_unique<Composition>(nullptr, resolution.size(), std::vector<std::shared_ptr<Widget>>{widget},
                                                    std::set<std::int64_t>{}, std::set<Resolution>{});
        if (bound) {
            connection->info().setStatus(ConnectionStatus::connected());
            document.list.push_back({connection});
            widget->connection()->setConnectionId(connection->id());
        }
    }
    void install() {
        model->addHandler(*widget, resolution);
        drainWidgetQueue();
        spinFor(std::chrono::milliseconds(20)); // the condition look-up on main
        drainWidgetQueue();
    }
    std::shared_ptr<TestTextWidgetHandler> handler() {
        std::shared_ptr<TestTextWidgetHandler> h;
        widgetHandlerQueue()->sync([&] { h = std::static_pointer_cast<TestTextWidgetHandler>(model->handler(widget->id())); });
        return h;
    }
    void show(const QString& text) {
        auto h = handler();
        widgetHandlerQueue()->sync([&] { h->showData(text); });
    }
    std::shared_ptr<const CompositionLayer> last() {
        const auto entries = sink->entries();
        return entries.empty() ? nullptr : entries.back().layer;
    }
};

TEST(WidgetRender, OverflowImagesArePlacedByTheNineWayAlignment) {
    // The image's own size is measured, then every alignment places it.
    Live measure;
    measure.install();
    measure.show(QStringLiteral("Cue 7"));
    const QSizeF image = measure.last()->frame.size();
    const double X = 100, Y = 50, W = 300, H = 100;
    const double w = image.width(), h = image.height();
    const struct {
        WidgetAlignment alignment;
        QPointF origin;
    } cases[] = {
        {WidgetAlignment::topLeading, {X, Y}},
        {WidgetAlignment::top, {X - (w - W) / 2, Y}},
        {WidgetAlignment::topTrailing, {X + W - w, Y}},
        {WidgetAlignment::center, {X - (w - W) / 2, Y - (h - H) / 2}},
        {WidgetAlignment::bottomTrailing, {X + W - w, Y + H - h}},
        {WidgetAlignment::bottomLeading, {X, Y + H - h}},
    };
    for (const auto& c : cases) {
        Live live(QPointF(X, Y), QSizeF(W, H), c.alignment);
        live.install();
        live.show(QStringLiteral("Cue 7"));
        const auto layer = live.last();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->frame, QRectF(c.origin, image)) << static_cast<int>(c.alignment);
        EXPECT_EQ(layer->position(), QRectF(c.origin, image).center());
    }
}

TEST(WidgetRender, BoundedTextIsAsWideAsTheFrameWhateverTheColumn) {
    Live live(QPointF(100, 50), QSizeF(300, 100), WidgetAlignment::bottomTrailing);
    live.widget->alignable()->setWrapping(WidgetWrapping::truncate);
    live.install();
    live.show(QStringLiteral("short"));
    const auto layer = live.last();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frame.x(), 100);
    EXPECT_EQ(layer->frame.width(), 300);
    EXPECT_EQ(layer->frame.bottom(), 150); // its top edge at y0 + bh - h
}

TEST(WidgetRender, OnlyAChangedTextIsDrawnAndAnEmptyOneIsABlank) {
    Live live;
    live.install();
    const auto before = live.sink->count();
    live.show(QStringLiteral("A"));
    live.show(QStringLiteral("A"));
    EXPECT_EQ(live.sink->count(), before + 1);
    live.show(QString());
    EXPECT_EQ(live.handler()->text(), QStringLiteral(" "));
}

// A level's texts come back, and their pictures are kept and shown again;
// once a flood of them is over (its sockets quiet) the installed handler
// lets go of them, and the next showing of a text is drawn anew.
TEST(WidgetRender, PicturesKeptDuringAFloodAreLetGoOfOnceItIsOver) {
    Live live;
    live.install();
    const auto pictureOf = [&](const QString& text) {
        live.show(text);
        return live.last()->image.cacheKey();
    };
    const QString up = QStringLiteral("1: 37%"), down = QStringLiteral("1: 36%");
    for (int i = 0; i < 2; ++i) {
        pictureOf(up);
        pictureOf(down);
    }
    const qint64 kept = pictureOf(up);
    pictureOf(down);
    ASSERT_EQ(pictureOf(up), kept) << "the picture of a text that came back was not kept";

    const auto socketQueue = SerialQueue::make("test.widgets.socket");
    giveBackFreedMemoryWhenQuiet(socketQueue, std::chrono::milliseconds(100));
    // Each look shows the other text, then this one.
    bool drawnAnew = false;
    for (int i = 0; i < 100 && !drawnAnew; ++i) {
        spinFor(std::chrono::milliseconds(50));
        drainWidgetQueue();
        pictureOf(down);
        drawnAnew = pictureOf(up) != kept;
    }
    EXPECT_TRUE(drawnAnew) << "the kept pictures stayed after the flood";
}

// A text that keeps its lines and glyph places (a tracked point's digits)
// is drawn over the last picture by its changed glyphs, the glow with them,
// and its layer names where it changed; any other change is drawn whole and
// names nothing. Either way the picture is the one a whole drawing gives,
// and no pixel differs from the last picture outside the named rectangles.
TEST(WidgetRender, AnOverflowingTextIsRedrawnByItsChangedGlyphsAsAWholeDrawingIs) {
    const char* const point = "1 x: 80.990m y: 40.495m";
    const char* const moved = "1 x: 81.323m y: 40.662m";
    const struct {
        const char* before;
        const char* after;
        bool partial;
        WidgetWrapping wrapping = WidgetWrapping::overflow;
        bool italic = false;
        bool underline = false;
        std::optional<QColor> fill = std::nullopt;
    } cases[] = {
        {point, moved, true},
        {point, "1 x: 80.990m y: 40.495m z", false},
        {"1: 37%", "1: 38%", true},
        {"1: 37%", "1: 100%", false},
        // Slanted glyphs reach past their advance; an underline is drawn under all.
        {point, moved, true, WidgetWrapping::overflow, true},
        {point, moved, true, WidgetWrapping::overflow, false, true},
        {point, moved, true, WidgetWrapping::overflow, false, false, QColor(0, 0, 255)},
        // In a box.
        {point, moved, true, WidgetWrapping::wrap},
        {point, moved, true, WidgetWrapping::truncate, true},
    };
    const Resolution resolution(1280, 720);
    const WidgetData data{QUuid::createUuid(), QPointF(10, 10), QSizeF(600, 50)};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " wrapping " << int(c.wrapping) << " italic " << c.italic
                                        << " underline " << c.underline << " fill " << c.fill.has_value());
        WidgetTextFormatData format;
        format.italic = c.italic;
        format.underline = c.underline;
        TestTextWidgetHandler handler(data, resolution, {});
        handler.configureText(data, resolution, WidgetAlignableData{WidgetAlignment::topLeading, c.wrapping}, format,
                              WidgetPlatformColors{Qt::white, QColor(255, 0, 0), c.fill});
        const auto whole = [&](const char* text) {
            if (c.wrapping == WidgetWrapping::overflow)
                return WidgetTextImage::generate(QString::fromUtf8(text), handler.attributes(), QSizeF(2560, 1440));
            return WidgetTextRenderer(handler.attributes(), data.size).draw(QString::fromUtf8(text));
        };
        handler.showData(QString::fromUtf8(c.before));
        const QImage first = handler.makeLayer()->image;
        handler.showData(QString::fromUtf8(c.after));
        const auto layer = handler.makeLayer();
        const QImage& second = layer->image;
        EXPECT_EQ(handler.lastDrawWasPartial(), c.partial);
        ASSERT_TRUE(whole(c.after));
        EXPECT_EQ(second, *whole(c.after));
        // The picture handed over before is left as it was.
        EXPECT_EQ(first, *whole(c.before));
        ASSERT_EQ(layer->damage.has_value(), c.partial);
        if (!layer->damage) continue;
        EXPECT_EQ(layer->damage->since, first.cacheKey());
        QRegion named;
        for (const QRect& r : layer->damage->rects) named += r;
        ASSERT_EQ(first.size(), second.size());
        int missed = 0;
        for (int y = 0; y < second.height(); ++y)
            for (int x = 0; x < second.width(); ++x)
                missed += first.pixel(x, y) != second.pixel(x, y) && !named.contains(QPoint(x, y));
        EXPECT_EQ(missed, 0);
        // The leading glyphs never change, and are not named.
        for (int y = 0; y < second.height(); ++y) EXPECT_FALSE(named.contains(QPoint(0, y))) << y;
    }
}

TEST(WidgetTextRedrawing, ATextThatComesBackIsShownAgainAsDrawnAndNothingStaleOutlivesASetup) {
    const QSizeF limit(2560, 1440);
    const auto red = attributes(WidgetAlignment::topLeading, WidgetWrapping::overflow, 27, QColor(255, 0, 0));
    auto green = red;
    green.glowColor = QColor(0, 255, 0);
    const struct {
        const char* text;
        const WidgetTextAttributes* attributes;
        QSizeF limit;
        // The index of an earlier step whose very picture this one is.
        int sameAs = -1;
    } steps[] = {
        {"1: 37%", &red, limit},
        {"1: 38%", &red, limit},
        {"1: 37%", &red, limit},
        {"1: 38%", &red, limit},
        {"1: 37%", &red, limit, 2},
        {"1: 100%", &red, limit},
        {"1: 38%", &red, limit, 3},
        // A new glow colour or limit draws anew.
        {"1: 37%", &green, limit},
        {"1: 38%", &green, limit},
        {"1: 37%", &green, QSizeF(40, 1440)},
        {"1: 37%", &green, QSizeF(40, 1440)},
        {"1: 37%", &green, QSizeF(40, 1440)},
        {"1: 37%", &green, limit},
    };
    WidgetTextRedrawing redrawing;
    std::vector<QImage> shown;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << shown.size() << " " << step.text);
        const QString text = QString::fromUtf8(step.text);
        const auto image = redrawing.generate(text, *step.attributes, step.limit);
        const auto whole = WidgetTextImage::generate(text, *step.attributes, step.limit);
        ASSERT_TRUE(image && whole);
        EXPECT_EQ(*image, *whole);
        if (step.sameAs >= 0) {
            EXPECT_EQ(image->cacheKey(), shown[std::size_t(step.sameAs)].cacheKey());
        }
        if (const auto& damage = redrawing.lastDamage(); damage && !shown.empty()) {
            const QImage& before = shown.back();
            EXPECT_EQ(damage->since, before.cacheKey());
            ASSERT_EQ(before.size(), image->size());
            QRegion named;
            for (const QRect& r : damage->rects) named += r;
            int missed = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    missed += before.pixel(x, y) != image->pixel(x, y) && !named.contains(QPoint(x, y));
            EXPECT_EQ(missed, 0);
        }
        shown.push_back(*image);
    }
    // Every picture handed out is still the drawing of its own text.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], *WidgetTextImage::generate(QString::fromUtf8(steps[i].text), *steps[i].attributes,
                                                       steps[i].limit))
            << i;
    }

    // A level going up and down, its pictures let go of at once: the ones
    // drawn anew go into pictures that are free again, never into kept ones.
    WidgetTextRedrawing levels;
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 30; ++step) {
            const int level = step < 15 ? 30 + step : 59 - step;
            const QString text = round == 1 && step == 7 ? QStringLiteral("1: 100%") : QStringLiteral("1: %1%").arg(level);
            SCOPED_TRACE(testing::Message() << round << " " << text.toStdString());
            const auto image = levels.generate(text, red, limit);
            ASSERT_TRUE(image);
            EXPECT_EQ(*image, *WidgetTextImage::generate(text, red, limit));
        }
    }
    // A fade through more pictures than a widget keeps (each of them large):
    // the ones kept are shown again in every later round, not each let go
    // just before it comes back.
    const auto large = attributes(WidgetAlignment::topLeading, WidgetWrapping::overflow, 40, QColor(255, 0, 0));
    WidgetTextRedrawing fade;
    std::vector<qint64> lastRound;
    for (int round = 0; round < 5; ++round) {
        std::vector<qint64> keys;
        int again = 0;
        for (int level = 30; level < 54; ++level) {
            const QString text = QStringLiteral("Fader 1 at %1% of its travel").arg(level);
            const auto image = fade.generate(text, large, limit);
            ASSERT_TRUE(image);
            ASSERT_LE(image->sizeInBytes(), 128 << 10);
            ASSERT_GT(image->sizeInBytes() * 24, 1 << 20);
            EXPECT_EQ(*image, *WidgetTextImage::generate(text, large, limit));
            again += std::find(lastRound.begin(), lastRound.end(), image->cacheKey()) != lastRound.end();
            keys.push_back(image->cacheKey());
        }
        if (round >= 3) {
            EXPECT_GE(again, 6) << round;
        }
        lastRound = keys;
    }
}

// Many widgets fed texts that come back (a flood of levels): each keeps
// what its own bound lets it until all of them together hold what they may
// keep; past that a text shown again is drawn anew, and once the others are
// gone a widget keeps its pictures again.
TEST(WidgetTextRedrawing, WidgetsTogetherKeepNoMoreThanTheirSharedBound) {
    const QSizeF limit(2560, 1440);
    const auto large = attributes(WidgetAlignment::topLeading, WidgetWrapping::overflow, 40, QColor(255, 0, 0));
    // Whether the text's third showing is the very picture of its second.
    const auto keeps = [&](WidgetTextRedrawing& redrawing, const QString& text) {
        redrawing.generate(text, large, limit);
        const auto second = redrawing.generate(text, large, limit);
        // Another text between, so that the third is no repeat of the last.
        redrawing.generate(text + QStringLiteral("."), large, limit);
        const auto third = redrawing.generate(text, large, limit);
        return second && third && second->cacheKey() == third->cacheKey();
    };
    std::vector<std::unique_ptr<WidgetTextRedrawing>> others;
    for (int widget = 0; widget < 12; ++widget) {
        auto& redrawing = *others.emplace_back(std::make_unique<WidgetTextRedrawing>());
        for (int round = 0; round < 2; ++round)
            for (int level = 30; level < 54; ++level)
                redrawing.generate(QStringLiteral("Fader %1 at %2% of its travel").arg(widget).arg(level), large, limit);
    }
    WidgetTextRedrawing late;
    EXPECT_FALSE(keeps(late, QStringLiteral("Fader 99 at 50% of its travel")));
    others.clear();
    WidgetTextRedrawing alone;
    EXPECT_TRUE(keeps(alone, QStringLiteral("Fader 99 at 51% of its travel")));
}

TEST(WidgetTextRedrawing, DigitsPutInTheLastTextsPlacesDrawWhatALayoutDraws) {
    // Digits next to the glyphs fonts kern against them, digits that widen
    // in proportional fonts (1 against 4), and texts that must be laid out
    // anew: another length, a letter changed, a character beyond ASCII.
    const char* const steps[] = {
        "T1 x: 80.990m y: 40.495m", "T1 x: 81.323m y: 40.662m", "T7 x: 11.111m y: 47.444m", "T7 x: 11.111m y: 47.444m",
        "V4 x: 11.111m y: 47.444m", "V4 x: 17.171m y: 70.707m", "V4 x: 17.171m y: 70.707n", "V4 x: 117.171m y: 70.707n",
        "V4 x: 117.171m y: 70.7\u00b0n", "V4 x: 117.171m y: 70.8\u00b0n", "12:34:56:07", "12:34:56:08", "12:34:57:19",
        "11/1-1,1.1", "47/4-7,4.7", "1", "7"};
    // And digits drawn at random into texts with kerned neighbours.
    std::vector<std::string> walk;
    std::uint32_t seed = 7;
    for (const char* pattern : {"Y7 x: 80.990m y: 40.495m", "AV1 7.7 L1' T 1/7 Ty4", "12:34:56:07"}) {
        std::string text = pattern;
        for (int i = 0; i < 12; ++i) {
            for (char& c : text) {
                seed = seed * 1664525u + 1013904223u;
                if (c >= '0' && c <= '9' && (seed >> 28) < 6) c = char('0' + (seed >> 8) % 10);
            }
            walk.push_back(text);
        }
    }
    struct Setup {
        WidgetFont font;
        double size;
        bool italic;
        std::optional<QColor> glow;
        std::optional<Qt::Alignment> alignment;
    };
    std::vector<Setup> setups;
    for (const WidgetFont font : sortedCases())
        setups.push_back({font, 27, false, QColor(255, 0, 0), std::nullopt});
    setups.push_back({WidgetFont::arial, 13.5, true, std::nullopt, Qt::AlignRight});
    setups.push_back({WidgetFont::gillSans, 61, false, std::nullopt, Qt::AlignHCenter});
    int placedOnly = 0;
    for (const auto& setup : setups) {
        WidgetTextFormatData format;
        format.fontSize = {setup.size};
        format.font = setup.font;
        format.italic = setup.italic;
        auto attributes = WidgetHandlerTextFormat::makeTextAttributes(
            format, WidgetPlatformColors{Qt::white, setup.glow, std::nullopt},
            WidgetAlignableData{WidgetAlignment::topLeading, WidgetWrapping::overflow}, 1);
        attributes.horizontalAlignment = setup.alignment;
        WidgetTextRedrawing redrawing;
        QString before;
        std::vector<std::string> all(std::begin(steps), std::end(steps));
        all.insert(all.end(), walk.begin(), walk.end());
        for (const std::string& step : all) {
            const QString text = QString::fromStdString(step);
            SCOPED_TRACE(testing::Message() << name(setup.font).toStdString() << " " << setup.size << " " << step);
            const auto image = redrawing.generate(text, attributes, QSizeF(2560, 1440));
            const auto whole = WidgetTextImage::generate(text, attributes, QSizeF(2560, 1440));
            ASSERT_TRUE(image && whole);
            EXPECT_EQ(*image, *whole);
            bool digitsOnly = !before.isEmpty() && before.size() == text.size() && before != text;
            for (qsizetype i = 0; digitsOnly && i < text.size(); ++i)
                digitsOnly = text[i].unicode() < 0x7f && (before[i] == text[i] || (text[i].isDigit() && before[i].isDigit()));
            if (!digitsOnly && before != text) {
                EXPECT_TRUE(redrawing.lastDrawWasLaidOut());
            }
            placedOnly += !redrawing.lastDrawWasLaidOut();
            before = text;
        }
    }
    // Most digit changes are placed, not laid out.
    EXPECT_GT(placedOnly, int(setups.size()) * 3);
}

TEST(WidgetRender, AnUndrawableBoxGivesATransparentPixelAtTheAlignedSpot) {
    Live live(QPointF(100, 50), QSizeF(300, 100), WidgetAlignment::center);
    live.widget->alignable()->setWrapping(WidgetWrapping::wrap);
    live.widget->placement().setSize(QSizeF(0.4, 100)); // renders as 0 wide
    live.install();
    live.show(QStringLiteral("x"));
    const auto layer = live.last();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(layer->image.pixel(0, 0)), 0);
    EXPECT_EQ(layer->frame.topLeft(), QPointF(100 + (0 - 1) / 2.0, 50 + (100 - 1) / 2.0));
}

TEST(WidgetRender, ARemovedOrReplacedHandlerNeverInstallsItsLayer) {
    Live live;
    live.install();
    auto old = live.handler();
    live.model->removeHandler(live.widget->id());
    drainWidgetQueue();
    const auto before = live.sink->count();
    widgetHandlerQueue()->sync([&] { old->showData(QStringLiteral("late")); });
    EXPECT_EQ(live.sink->count(), before);

    live.install();
    auto replaced = live.handler();
    live.install(); // a newer handler under the same id
    const auto count = live.sink->count();
    widgetHandlerQueue()->sync([&] { replaced->showData(QStringLiteral("stale")); });
    EXPECT_EQ(live.sink->count(), count);
    live.show(QStringLiteral("current"));
    EXPECT_EQ(live.sink->count(), count + 1);
}

TEST(WidgetRender, AHandlerWhoseModelIsGoneRendersIntoNothing) {
    Live live;
    live.install();
    auto handler = live.handler();
    const auto before = live.sink->count();
    live.model.reset();
    bool completed = false;
    widgetHandlerQueue()->sync([&] { handler->showData(QStringLiteral("orphan"), [&] { completed = true; }); });
    drainWidgetQueue();
    EXPECT_EQ(live.sink->count(), before);
    EXPECT_FALSE(completed);
}

TEST(WidgetRender, TwoRendersInstallInOrderAndTheCompletionComesBackOnTheQueue) {
    Live live;
    live.install();
    std::string label;
    auto h = live.handler();
    widgetHandlerQueue()->sync([&] {
        h->showData(QStringLiteral("first"));
        h->showData(QStringLiteral("second"), [&] { label = *SerialQueue::currentLabel(); });
    });
    drainWidgetQueue();
    const auto entries = live.sink->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_GT(entries.back().layer->frame.width(), entries[entries.size() - 2].layer->frame.width());
    EXPECT_EQ(label, "app.kestrinhq.Kestrin.WidgetHandlerQueue");
}

TEST(WidgetRender, UpdatingWithTheSameSizeKeepsTheBitmap) {
    Live live;
    live.widget->alignable()->setWrapping(WidgetWrapping::wrap);
    live.install();
    auto h = live.handler();
    const uchar* bits = nullptr;
    widgetHandlerQueue()->sync([&] { bits = h->textRenderer()->bitmap()->constBits(); });
    live.widget->textFormat()->setBold(true);
    live.model->reconfigure({live.widget.get()}, live.resolution);
    drainWidgetQueue();
    widgetHandlerQueue()->sync([&] {
        EXPECT_EQ(h->configured, 1);
        EXPECT_EQ(h->textRenderer()->bitmap()->constBits(), bits);
        EXPECT_TRUE(h->attributes().font.bold());
    });
}

// A stored size below the editor's range is drawn at that size: a 3-point
// text is smaller on the picture than a 5-point one.
TEST(WidgetRender, ASizeBelowTheEditorRangeIsDrawnAsStored) {
    const auto heightAt = [](double points) {
        Live live;
        live.widget->textFormat()->setFontSize(WidgetFontSize{points});
        live.install();
        live.show(QStringLiteral("Cue 12"));
        const auto layer = live.last();
        return layer ? layer->image.height() : 0;
    };
    const int three = heightAt(3);
    const int five = heightAt(5);
    ASSERT_GT(three, 0);
    EXPECT_LT(three, five);
}

// ---- The connection condition ----

// The connection's status changes reach the widget as the settings document
// passes them on: its bound widgets are reconfigured.
struct Bound : Live {
    Bound() {
        connection->setPortableSettings(&document);
        document.reconfigured = [this](const QUuid& id) {
            if (widget->connectionId() == id) model->reconfigure({widget.get()}, resolution);
        };
    }
    ~Bound() { connection->setPortableSettings(nullptr); }
    void settle() {
        spinFor(std::chrono::milliseconds(30));
        drainWidgetQueue();
    }
};

TEST(WidgetConnectionCondition, UnassignedAndUnknownConnectionsShowThePlaceholder) {
    Live live({100, 50}, {300, 100}, WidgetAlignment::topLeading, false);
    live.install();
    EXPECT_EQ(live.handler()->text(), QStringLiteral("No connection assigned"));
    live.show(QStringLiteral("data"));
    EXPECT_EQ(live.handler()->text(), QStringLiteral("No connection assigned"));

    Live unknown({100, 50}, {300, 100}, WidgetAlignment::topLeading, false);
    unknown.widget->connection()->setConnectionId(QUuid::createUuid());
    unknown.install();
    EXPECT_TRUE(unknown.handler()->connectionCondition().isUnassigned());
    EXPECT_TRUE(unknown.model->connectionCondition(QUuid::createUuid()).isUnassigned());
}

TEST(WidgetConnectionCondition, DisabledShowsItsPlaceholderAndAWorkingConnectionShowsData) {
    Bound bound;
    bound.connection->info().setStatus(ConnectionStatus::disabled());
    bound.install();
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Disabled"));
    bound.show(QStringLiteral("Cue 1"));
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Disabled"));

    Bound errored;
    errored.connection->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("gone")));
    errored.install();
    errored.show(QStringLiteral("Cue 2"));
    EXPECT_EQ(errored.handler()->text(), QStringLiteral("Cue 2"));
}

TEST(WidgetConnectionCondition, EnablingAConnectionShowsTheWaitingTextUntilTheNextData) {
    Bound bound;
    bound.connection->info().setStatus(ConnectionStatus::disabled());
    bound.install();
    bound.show(QStringLiteral("Cue 9"));
    bound.connection->info().setStatus(ConnectionStatus::listening());
    bound.settle();
    EXPECT_EQ(bound.handler()->connectionCondition(),
              WidgetHandlerConnectionCondition::available(ConnectionStatus::listening()));
    // What came while it was disabled is not brought back.
    EXPECT_EQ(bound.handler()->text(), widgetWaitingText());
    bound.show(QStringLiteral("Cue 10"));
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Cue 10"));
    // And disabling it again puts the placeholder back.
    bound.connection->info().setStatus(ConnectionStatus::disabled());
    bound.settle();
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Disabled"));
}

TEST(WidgetConnectionCondition, DataBeforeTheFirstLookUpMeetsTheUnassignedPlaceholder) {
    Bound bound;
    bound.connection->info().setStatus(ConnectionStatus::connected());
    bound.model->addHandler(*bound.widget, bound.resolution);
    drainWidgetQueue(); // installed; the look-up is still on its way
    bound.show(QStringLiteral("Cue 3"));
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("No connection assigned"));
    bound.settle();
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("No connection assigned"));
    bound.show(QStringLiteral("Cue 3"));
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Cue 3"));
}

TEST(WidgetConnectionCondition, AReconfigurationShowsTheWaitingTextUntilTheNextData) {
    Bound bound;
    bound.connection->info().setStatus(ConnectionStatus::connected());
    bound.install();
    bound.show(QStringLiteral("Cue 4"));
    bound.model->reconfigure({bound.widget.get()}, bound.resolution);
    bound.settle();
    EXPECT_EQ(bound.handler()->text(), widgetWaitingText());
    bound.show(QStringLiteral("Cue 5"));
    EXPECT_EQ(bound.handler()->text(), QStringLiteral("Cue 5"));
}

} // namespace

} // namespace kestrin::widget_text_renderer_test
