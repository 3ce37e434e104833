// The cue-light grid: where cells, header bands and discs fall for each
// orientation and header side, and what complete and partial drawings put
// into the pixels; then the handler's waiting, placeholder and grid states.
#include "families/cuelight/widgets/CueLightWidgetData.h"
#include "families/cuelight/widgets/CueLightWidgetHandler.h"

#include "models/layout/TextHandlerFixture.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace cue_light_grid_test {
namespace {

using O = CueLightWidget::Orientation;
using P = CueLightWidget::GroupPosition;
using Slot = CueLightGridSettings::Slot;
using GridItem = CueLightGridSettings::Item;

GridItem group(std::vector<std::int64_t> lights, const char* name = "G") {
    std::vector<Slot> slots;
    for (const auto light : lights) slots.push_back({light, QString(), StoredColor{1, 0, 0, 1}});
    return {false, QString::fromLatin1(name), slots};
}
GridItem blank() { return {true, QString(), std::nullopt}; }

CueLightGridSettings grid(O orientation, P position, QSizeF size, std::vector<GridItem> items, bool showGroup = true) {
    CueLightGridSettings s;
    s.size = size;
    s.orientation = orientation;
    s.groupPosition = position;
    s.showGroup = showGroup;
    s.showName = true;
    s.groupBackgroundColor = QColor(0, 0, 255);
    s.slotBackgroundColor = QColor(0, 0, 0);
    s.blankBackgroundColor = QColor(0, 255, 0);
    s.items = std::move(items);
    return s;
}

TEST(CueLightGridLayout, AVerticalGridWithHeadersOnEitherSide) {
    const auto d = CueLightWidgetData::layout(grid(O::vertical, P::leading, {200, 400}, {group({1, 2}), group({3, 4})}), 30);
    EXPECT_EQ(d.width(), 200);
    EXPECT_EQ(d.height(), 399);
    EXPECT_EQ(d.slotCount(), 4);
    ASSERT_EQ(d.groups().size(), 2u);
    const auto& first = d.groups()[0];
    EXPECT_EQ(first.headerRect, QRectF(0, 0, 30, 197));
    EXPECT_EQ(first.slots[0].rect, QRectF(35, 0, 165, 96));
    EXPECT_EQ(first.slots[1].rect, QRectF(35, 101, 165, 96));
    EXPECT_EQ(d.groups()[1].slots[0].rect.top(), 202);
    EXPECT_EQ(d.groups()[1].slots[1].rect.top(), 303);
    EXPECT_EQ(first.slots[0].lightRect, QRectF(93, 10, 49, 49)) << "48 plus 1: 165 - 48 is odd";

    const auto right = CueLightWidgetData::layout(grid(O::vertical, P::trailing, {200, 400}, {group({1, 2}), group({3, 4})}), 30);
    EXPECT_EQ(right.groups()[0].slots[0].rect.left(), 0);
    EXPECT_EQ(right.groups()[0].headerRect.left(), 170);
}

TEST(CueLightGridLayout, HeadersOffBlanksAndEmptyGrids) {
    const auto off = CueLightWidgetData::layout(grid(O::vertical, P::leading, {200, 400}, {group({1, 2})}, false), 30);
    EXPECT_EQ(off.groups()[0].slots[0].rect.width(), 200) << "the cells take the whole width";
    EXPECT_EQ(off.width(), 200);

    const auto withBlank =
        CueLightWidgetData::layout(grid(O::vertical, P::leading, {200, 400}, {group({1}), blank(), group({2})}), 30);
    const auto& b = withBlank.groups()[1];
    EXPECT_TRUE(b.isBlank);
    EXPECT_EQ(b.headerRect.width(), withBlank.width()) << "a blank crosses the whole image";
    EXPECT_EQ(b.headerRect.height(), withBlank.groups()[0].slots[0].rect.height());

    const auto horizontal =
        CueLightWidgetData::layout(grid(O::horizontal, P::bottom, {300, 100}, {group({1, 2, 3})}), 20);
    EXPECT_EQ(horizontal.groups()[0].slots[0].rect.top(), 0);
    EXPECT_EQ(horizontal.groups()[0].headerRect.top(), horizontal.groups()[0].slots[0].rect.bottom() + 5);

    const auto none = CueLightWidgetData::layout(grid(O::vertical, P::leading, {200, 400}, {group({})}), 30);
    EXPECT_EQ(none.height(), 0);
    std::optional<QImage> image, cached;
    none.draw({{0, 1.0}}, image, cached, true);
    EXPECT_FALSE(image) << "no cells, no grid image";

    // Lights: numbers from 1; the smallest number has no light index.
    const auto odd = CueLightWidgetData::layout(grid(O::horizontal, P::top, {300, 100}, {group({0, 3, 3, INT64_MIN})}), 20);
    EXPECT_EQ(odd.lightIndexes(), (std::set<std::int64_t>{-1, 2}));
    EXPECT_EQ(odd.lightIndexRects().at(2).size(), 2u) << "two slots of one light";
}

// The disc's centre pixel, unpremultiplied.
QColor centre(const QImage& image, const QRectF& disc) {
    return image.pixelColor(disc.center().toPoint());
}

TEST(CueLightGridDrawing, CompleteThenPartialDrawingsOverTheLastBitmap) {
    auto s = grid(O::horizontal, P::top, {300, 120}, {group({1, 2, 3})}, false);
    s.showName = false;
    const auto d = CueLightWidgetData::layout(s, 20);
    const auto disc = [&](int i) { return d.groups()[0].slots[std::size_t(i)].lightRect; };
    std::optional<QImage> image, cached;
    d.draw({{0, 1.0}}, image, cached, true);
    ASSERT_TRUE(image && cached);
    EXPECT_EQ(image->size(), QSize(d.width(), d.height()));
    EXPECT_EQ(centre(*image, disc(0)), QColor(255, 0, 0)) << "a lit disc";
    EXPECT_EQ(centre(*image, disc(1)), QColor(0, 0, 0)) << "a light not in the table shows its cell";

    d.draw({{1, 0.5}, {7, 1.0}}, image, cached, false);
    EXPECT_EQ(centre(*image, disc(0)), QColor(255, 0, 0)) << "the partial drawing keeps the rest";
    const QColor half = centre(*image, disc(1));
    EXPECT_NEAR(half.red(), 128, 2);
    EXPECT_EQ(half.alpha(), 255) << "over the opaque cell colour";

    d.draw({{0, 0.0}}, image, cached, false);
    EXPECT_EQ(centre(*image, disc(0)), QColor(0, 0, 0)) << "a light put out clears its disc";
    d.draw({{2, std::numeric_limits<double>::quiet_NaN()}, {1, 7.0}}, image, cached, false);
    EXPECT_EQ(centre(*image, disc(2)), QColor(0, 0, 0)) << "no level is no light";
    EXPECT_EQ(centre(*image, disc(1)), QColor(255, 0, 0)) << "above 1 is fully lit";
}

TEST(CueLightGridDrawing, HeadersAndBlanksTakeTheirColours) {
    const auto d = CueLightWidgetData::layout(grid(O::horizontal, P::top, {300, 120}, {group({1}), blank()}), 20);
    std::optional<QImage> image, cached;
    d.draw({}, image, cached, true);
    ASSERT_TRUE(image);
    const auto& header = d.groups()[0].headerRect;
    EXPECT_EQ(image->pixelColor(QPoint(int(header.left()) + 1, int(header.top()) + 1)), QColor(0, 0, 255));
    const auto& b = d.groups()[1].headerRect;
    EXPECT_EQ(image->pixelColor(b.center().toPoint()), QColor(0, 255, 0));
}

using GridFixture = test::TextHandlerFixture<CueLightWidget, CueLightWidgetHandler>;

TEST(CueLightWidgetHandler, WaitsThenDrawsAndShowsThePlaceholderWhileDisabled) {
    GridFixture f;
    f.widget->placement().setSize(QSizeF(300, 120));
    f.make();
    EXPECT_EQ(f.text(), widgetWaitingText()) << "the grid waits for the first levels";
    f.onQueue([&] { EXPECT_EQ(f.handler->lightIndexes(), std::set<std::int64_t>{0}); });

    f.onQueue([&] { f.handler->update({{0, 1.0}}, true); });
    f.onQueue([&] { EXPECT_TRUE(f.handler->image()); });
    const auto drawn = f.host->sink->count();
    ASSERT_GT(drawn, 0u);
    EXPECT_EQ(f.host->sink->entries().back().layer->image.size(), f.handler->image()->size());

    f.host->condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::disabled());
    f.refresh();
    f.onQueue([&] { EXPECT_FALSE(f.handler->image()); });
    EXPECT_EQ(f.text(), f.host->condition.placeholderText());
    const auto placeholder = f.host->sink->count();
    f.onQueue([&] { f.handler->update({{0, 0.5}}, false); });
    f.onQueue([&] { f.handler->update({{0, 0.2}}, false); });
    EXPECT_EQ(f.host->sink->count(), placeholder) << "the same placeholder is not drawn again";

    f.host->condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::listening());
    f.refresh();
    f.onQueue([&] { f.handler->update({{0, 1.0}}, false); });
    f.onQueue([&] { EXPECT_TRUE(f.handler->image()) << "the first drawing after a placeholder is complete"; });
}

// The grid is laid out in the placement's size, even beyond the output frame,
// but a size as a document may hold is bounded to twice the frame.
TEST(CueLightWidgetHandler, AGridIsLaidOutInItsPlacementUpToTwiceTheFrame) {
    const struct {
        QSizeF placement;
        QSize atMost;
        int wider;
    } cases[] = {
        {{2400, 600}, {2400, 600}, 1920},
        {{100000, 50000}, {3840, 2160}, 1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement.width());
        GridFixture f;
        f.widget->placement().setSize(c.placement);
        ASSERT_EQ(f.widget->placement().size(), c.placement);
        f.make();
        f.onQueue([&] { f.handler->update({{0, 1.0}}, true); });
        f.onQueue([&] {
            ASSERT_TRUE(f.handler->image());
            EXPECT_GT(f.handler->image()->width(), c.wider);
            EXPECT_LE(f.handler->image()->width(), c.atMost.width());
            EXPECT_LE(f.handler->image()->height(), c.atMost.height());
        });
    }
}

TEST(CueLightWidgetHandler, AnUnassignedWidgetNeverDrawsItsGrid) {
    GridFixture f(WidgetHandlerConnectionCondition::unassigned());
    f.make();
    f.onQueue([&] { f.handler->update({{0, 1.0}}, true); });
    f.onQueue([&] { EXPECT_FALSE(f.handler->image()); });
    EXPECT_EQ(f.text(), WidgetHandlerConnectionCondition::unassigned().placeholderText());
}

TEST(CueLightWidgetHandler, AReconfigurationKeepsThePictureUntilTheNextLevels) {
    GridFixture f;
    f.widget->placement().setSize(QSizeF(300, 120));
    f.make();
    f.onQueue([&] { f.handler->update({{0, 1.0}}, true); });
    QSize before;
    f.onQueue([&] { before = f.handler->image()->size(); });
    f.widget->placement().setSize(QSizeF(600, 120));
    f.reconfigure();
    f.onQueue([&] { EXPECT_EQ(f.handler->image()->size(), before); });
    f.onQueue([&] { f.handler->update({{0, 1.0}}, true); });
    f.onQueue([&] { EXPECT_GT(f.handler->image()->width(), before.width()); });
}

// Names are drawn at scale x their stored sizes, also below the editor's
// range: a smaller stored size gives a thinner header band and shorter
// slot names, at 1080 and at 720 lines.
TEST(CueLightWidgetHandler, NamesAreDrawnAtTheirStoredSizesBelowTheEditorRange) {
    struct Drawn {
        double header = 0;
        int nameHeight = 0;
    };
    const auto drawnAt = [](double points, int lines) {
        GridFixture f;
        f.resolution = Resolution(lines * 16 / 9, lines);
        f.widget->placement().setSize(QSizeF(300, 200));
        auto look = f.widget->settings();
        look.groupTextSize = points;
        look.slotBackgroundColor = StoredColor{0, 0, 0, 1};
        f.widget->setSettings(look);
        f.widget->textFormat()->setFontSize(WidgetFontSize{points});
        f.widget->groups().front()->slots()->front()->setName(QStringLiteral("Ag"));
        f.make();
        Drawn out;
        f.onQueue([&] {
            f.handler->update({}, true);
            ASSERT_TRUE(f.handler->image());
            out.header = f.handler->grid().groups().front().headerRect.height();
            const QImage image = f.handler->image()->convertToFormat(QImage::Format_ARGB32);
            const QRectF cell = f.handler->grid().groups().front().slots.front().rect;
            int top = -1, bottom = -1;
            for (int y = int(cell.top()); y < int(cell.bottom()); ++y)
                for (int x = int(cell.left()); x < int(cell.right()); ++x)
                    if (qRed(image.pixel(x, y)) > 64) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
            out.nameHeight = top < 0 ? 0 : bottom - top + 1;
        });
        return out;
    };
    const struct {
        double smaller, larger;
        int lines;
    } cases[] = {{3, 5, 1080}, {6, 7.5, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const Drawn small = drawnAt(c.smaller, c.lines);
        const Drawn large = drawnAt(c.larger, c.lines);
        EXPECT_GT(small.header, 0);
        EXPECT_LT(small.header, large.header) << "the header band follows the drawn group size";
        EXPECT_GT(small.nameHeight, 0);
        EXPECT_LT(small.nameHeight, large.nameHeight) << "the slot name follows the drawn size";
    }
}

} // namespace
} // namespace cue_light_grid_test
} // namespace kestrin
