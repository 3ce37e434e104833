// The tracked-point preview over a store of its own: one block per point
// with the source's name, the address and name, and whole grouped numbers in
// the user's locale; a press selects a block (drawn with the accent border)
// and the selection stays with the address when the store republishes.
#include "foundation/LocalizedStringResource.h"
#include "models/network/automation/AutomationConnectionInput.h"
#include "views/connections/AutoPointGrid.h"
#include "views/connections/AutoPointPreviewSection.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace kestrin {
namespace {

// Feeds tracked points into an AutomationConnectionInput and checks the blocks the preview makes
// of them. point builds the input, giving each point the same rotation, and the fixture's receive
// passes the list to the store and runs pending events so the grid can follow. The tests then read
// the grid's block texts, selection and geometry, or grab the grid and examine its pixels. Mouse
// and context menu events go straight to the grid, at positions taken from its own block
// rectangles.
AutoPoint point(QString address, AutoPoint::Vector position, std::optional<QString> name = std::nullopt,
                std::optional<QString> system = std::nullopt) {
    AutoPoint p;
    p.address = std::move(address);
    p.position = position;
    p.rotation = {90, 0, 359.6};
    p.name = std::move(name);
    p.systemName = std::move(system);
    return p;
}

class AutoPointPreviewTest : public ::testing::Test {
protected:
    // The expected texts contain grouping signs, so the locale is fixed instead of taken from the
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override {
        // The preview goes first, while the test's locale is still the default and the store it
        // points to still exists.
        preview.reset();
        QLocale::setDefault(locale);
    }
    void open(AutoPointPreviewSection::MakeWidget make = {}) {
        preview = std::make_unique<AutoPointPreviewSection>(&store, std::move(make));
        preview->resize(640, 400);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    void receive(const std::vector<AutoPoint>& points) {
        store.receivePoints(points, true, true);
        // Lets updates that the preview has queued run before the test looks at the grid.
        QCoreApplication::processEvents();
    }
    // The colour the block's border is drawn in, halfway down its left edge.
    QColor borderOf(int block) {
        auto* grid = preview->grid();
        const QImage drawn = grid->grab().toImage();
        const QRect rect = grid->blockRect(block);
        const double scale = drawn.width() / double(grid->width());
        return drawn.pixelColor(int((rect.left() + 1) * scale), int(rect.center().y() * scale));
    }
    // Sums the differences of the three channels, from 0 for equal colours to 765 for black
    // against white. The tests take less than 60 as the accent colour, which leaves room for
    // blending at the border.
    static int distance(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    // Initialised when the fixture is constructed, before SetUp changes the default, so it holds
    // the locale to put back.
    const QLocale locale;
    AutomationConnectionInput store;
    std::unique_ptr<AutoPointPreviewSection> preview;
};

TEST_F(AutoPointPreviewTest, BlocksShowTheNamesAndWholeGroupedNumbers) {
    open();
    EXPECT_TRUE(preview->placeholder()->isVisible());
    EXPECT_EQ(preview->placeholder()->text(), localized("CONNECTION_COMMON_TRACKER_PREVIEW_NONE"));
    EXPECT_FALSE(preview->grid()->isVisible());

    receive({point("7", {12345.9, -2000.4, 0.4}, QStringLiteral("Spot"), QStringLiteral("Stage")),
             point("8", {-0.4, 999.6, 1234567}, std::nullopt, std::nullopt)});
    EXPECT_FALSE(preview->placeholder()->isVisible());
    ASSERT_TRUE(preview->grid()->isVisible());
    const auto& blocks = preview->grid()->blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].systemName, "Stage");
    EXPECT_EQ(blocks[0].heading, "7 (Spot)");
    // Values are rounded before they are grouped: 12345.9 becomes 12,346 and 0.4 becomes 0.
    EXPECT_EQ(blocks[0].position, (std::array<QString, 3>{"12,346", "-2,000", "0"}));
    EXPECT_EQ(blocks[0].rotation, (std::array<QString, 3>{"90", "0", "360"}));
    EXPECT_EQ(blocks[1].systemName, "");
    EXPECT_EQ(blocks[1].heading, "8");
    // -0.4 must appear as 0 without a minus sign, and 999.6 gains its grouping sign only by
    // rounding up to 1,000.
    EXPECT_EQ(blocks[1].position, (std::array<QString, 3>{"0", "1,000", "1,234,567"}));

    // Another locale groups its own way.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // No change event is sent here; the new locale shows up in the blocks built for the next
    // points received.
    receive({point("7", {12345.9, 0, 0})});
    ASSERT_EQ(preview->grid()->blocks().size(), 1u);
    EXPECT_EQ(preview->grid()->blocks()[0].position[0], "12.346");
}

TEST_F(AutoPointPreviewTest, APressTogglesTheSelectionWhichKeepsItsAddressAcrossARepublish) {
    open();
    receive({point("1", {1, 0, 0}), point("2", {2, 0, 0}), point("3", {3, 0, 0})});
    auto* grid = preview->grid();
    ASSERT_EQ(grid->blocks().size(), 3u);
    // The border is compared with the palette's highlight colour, so the test follows whatever
    // accent is in use.
    const QColor accent = grid->palette().color(QPalette::Highlight);
    const auto press = [&](int block) { QTest::mouseClick(grid, Qt::LeftButton, {}, grid->blockRect(block).center()); };
    const auto selected = [&] {
        std::vector<bool> flags;
        for (int i = 0; i < 3; ++i) flags.push_back(grid->isSelected(i));
        return flags;
    };
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
    EXPECT_GT(distance(borderOf(0), accent), 60);

    press(1);
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    EXPECT_LT(distance(borderOf(1), accent), 60);
    EXPECT_GT(distance(borderOf(0), accent), 60);
    // Only one block is selected at a time: pressing the third releases the second.
    press(2);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
    EXPECT_GT(distance(borderOf(1), accent), 60);

    // New point objects with the same addresses: the block stays selected.
    receive({point("0", {0, 0, 0}), point("3", {30, 0, 0}), point("4", {4, 0, 0})});
    ASSERT_EQ(grid->blocks().size(), 3u);
    EXPECT_EQ(grid->selectedAddress(), std::optional<QString>("3"));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    EXPECT_LT(distance(borderOf(1), accent), 60);
    // Pressing the selected block again clears the selection.
    press(1);
    EXPECT_EQ(grid->selectedAddress(), std::nullopt);
    EXPECT_GT(distance(borderOf(1), accent), 60);
}

// A block is a button: it acts when the press is released over it, so a
// press dragged off it, or onto another block, selects nothing.
TEST_F(AutoPointPreviewTest, ABlockActsOnlyWhenReleasedOverIt) {
    open();
    receive({point("1", {1, 0, 0}), point("2", {2, 0, 0})});
    auto* grid = preview->grid();
    ASSERT_EQ(grid->blocks().size(), 2u);
    const QPoint first = grid->blockRect(0).center();
    const QPoint second = grid->blockRect(1).center();

    QTest::mousePress(grid, Qt::LeftButton, {}, first);
    EXPECT_EQ(grid->selectedAddress(), std::nullopt) << "the press alone selects";
    QTest::mouseRelease(grid, Qt::LeftButton, {}, second);
    EXPECT_EQ(grid->selectedAddress(), std::nullopt);
    QTest::mousePress(grid, Qt::LeftButton, {}, first);
    // The grid's last pixel lies away from the first block, so this release counts as dragged off.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(grid->width() - 1, grid->height() - 1));
    EXPECT_EQ(grid->selectedAddress(), std::nullopt);

    QTest::mousePress(grid, Qt::LeftButton, {}, second);
    // A small movement inside the same block still counts as a click.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, second + QPoint(3, 2));
    EXPECT_EQ(grid->selectedAddress(), std::optional<QString>("2"));
    // Released elsewhere, a press on the selected block keeps it selected.
    QTest::mousePress(grid, Qt::LeftButton, {}, second);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, first);
    EXPECT_EQ(grid->selectedAddress(), std::optional<QString>("2"));
}

TEST_F(AutoPointPreviewTest, TheValueDigitsTakeEqualWidthsInAnyFace) {
    // Gillius ADF's one is half as wide as its eight.
    const QFont face(QStringLiteral("Gillius ADF"), 24);
    const QFontMetricsF metrics(face);
    // The test proves nothing in a face whose digits are already equal, so it first makes sure
    // that this one's differ by more than a fifth.
    ASSERT_LT(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('8')) * 0.8)
        << "the face with proportional digits is installed";
    open();
    auto* grid = preview->grid();
    grid->setFont(face);
    // The three values use the same number of digits and one grouping sign, but a different count
    // of the narrow ones. Drawn with their natural widths, the lines would differ in length.
    receive({point("1", {1111, 8111, 1118})});
    ASSERT_EQ(grid->blocks().size(), 1u);
    ASSERT_EQ(grid->blocks()[0].position[1], QStringLiteral("8,111"));

    // The lines of ink in the position column, inside the block's border.
    const QImage drawn = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Block rectangles are used directly as pixel positions below, which only works at a ratio of
    // one.
    ASSERT_EQ(drawn.width(), grid->width()) << "drawn at one device pixel per point";
    const QRect block = grid->blockRect(0);
    // The inset of 4 keeps the border out of the scan, and half the block's width limits it to the
    // position column.
    const QRect column(block.left() + 4, block.top() + 4, block.width() / 2 - 4, block.height() - 8);
    // The column's corner is free of text, so its colour stands for the background.
    const QRgb background = drawn.pixel(column.topLeft());
    struct Line {
        int left, right;
    };
    std::vector<Line> lines;
    bool inLine = false;
    // Groups rows of pixels into lines of text. A row without ink ends the current line, the next
    // row with ink opens a new one, and each further row widens its line to the outermost ink
    // found.
    for (int y = column.top(); y <= column.bottom(); ++y) {
        int left = -1, right = -1;
        for (int x = column.left(); x <= column.right(); ++x) {
            if (drawn.pixel(x, y) == background) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({left, right});
        inLine = true;
        lines.back().left = std::min(lines.back().left, left);
        lines.back().right = std::max(lines.back().right, right);
    }
    ASSERT_GE(lines.size(), 3u);
    // Anything drawn above the values, such as the heading, comes first, so x, y and z are the
    // last three lines.
    const Line x = lines[lines.size() - 3], y = lines[lines.size() - 2], z = lines[lines.size() - 1];
    // Centred lines of one width: 8,111 ends where 1,111 ends, 1,118 starts where it starts.
    EXPECT_EQ(x.right, y.right);
    EXPECT_EQ(x.left, z.left);
}

// Without a size class, or with the regular one, the width decides: 283 still gives one column,
// 284 gives two and 600 gives four. The compact class gives two at 600 and at 100 alike.
TEST_F(AutoPointPreviewTest, ColumnsFollowTheWidthOrTwoWhenCompact) {
    open();
    receive({point("1", {}), point("2", {}), point("3", {}), point("4", {}), point("5", {})});
    auto* grid = preview->grid();
    struct Case {
        int width;
        std::optional<HorizontalSizeClass> sizeClass;
        int columns;
    };
    for (const auto& c : {Case{600, std::nullopt, 4}, Case{600, HorizontalSizeClass::regular, 4}, Case{140, {}, 1},
                          Case{283, {}, 1}, Case{284, {}, 2}, Case{600, HorizontalSizeClass::compact, 2},
                          Case{100, HorizontalSizeClass::compact, 2}}) {
        // Set before the resize, so the height is asked for under the size class being tested.
        preview->setHorizontalSizeClass(c.sizeClass);
        grid->resize(c.width, grid->heightForWidth(c.width));
        EXPECT_EQ(grid->columnCount(), c.columns) << c.width;
        // Blocks fill the rows in order and never overlap.
        EXPECT_FALSE(grid->blockRect(0).intersects(grid->blockRect(1))) << c.width;
        // The block whose index equals the column count is the first of the second row. With four
        // columns that is the fifth block, which is why five points are sent.
        EXPECT_EQ(grid->blockAt(grid->blockRect(c.columns).center()), c.columns) << c.width;
        EXPECT_LE(grid->blockRect(4).bottom(), grid->heightForWidth(c.width)) << c.width;
    }
}

TEST_F(AutoPointPreviewTest, TheContextMenuMakesAWidgetOfThatBlocksPoint) {
    std::vector<QString> made;
    open([&](const QString& address) { made.push_back(address); });
    receive({point("1", {}), point("2", {})});
    auto* grid = preview->grid();
    // The entry acts on its own block whether or not another is selected.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->blockRect(0).center());
    // Sent directly to the grid with both its local and its global position. sendEvent returns
    // only after the handler has run, so the menu can be checked right away.
    QContextMenuEvent event(QContextMenuEvent::Mouse, grid->blockRect(1).center(),
                            grid->mapToGlobal(grid->blockRect(1).center()));
    QCoreApplication::sendEvent(grid, &event);
    ASSERT_NE(grid->contextMenu(), nullptr);
    const auto actions = grid->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front()->text(), localized("CONNECTION_COMMON_TRACKER_PREVIEW_CREATE_WIDGET_BUTTON_TITLE"));
    actions.front()->trigger();
    // Block 1 is the selected one, yet the entry passes on 2, the address under the menu event.
    EXPECT_EQ(made, std::vector<QString>{"2"});
    // Triggering the action from code does not close the popup, so it is closed before the fixture
    // is torn down.
    grid->contextMenu()->close();
}

} // namespace
} // namespace kestrin
