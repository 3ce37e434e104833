// The sidebar badge's tile and the storage monitor over a real storage model
// whose disk measurement is given.
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/Storage.h"
#include "views/settings/SettingsBadge.h"
#include "views/settings/StorageMonitor.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include <atomic>
#include <vector>

namespace kestrin {
namespace {

// Renders one tile and checks it pixel by pixel. 20 points at ratio 4.0 make 80 pixels a side, and
// the fixed coordinates below hold just for that size.
TEST(SettingsBadge, SymbolStaysInsideThePaddingOnAGradientWithRoundedCorners) {
    const QImage tile = SettingsBadge::render(AppSymbol::settingsGeneral, QColor(0, 122, 255), 20, 5, 2.5, 4.0).toImage();
    ASSERT_EQ(tile.size(), QSize(80, 80));
    // The corner is cut away.
    EXPECT_EQ(qAlpha(tile.pixel(0, 0)), 0);
    // Counts white pixels inside the padding. Without it a tile with no symbol would pass, since
    // the loop alone checks just that the border holds no white.
    int whiteInside = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const QColor c = tile.pixelColor(x, y);
            // All four channels must be near full, so a soft edge does not count: a pixel blended
            // half with this blue has a red of roughly 128.
            const bool white = c.red() > 240 && c.green() > 240 && c.blue() > 240 && c.alpha() > 240;
            // 2.5 points of padding are 10 pixels at this ratio.
            const bool inPadding = x < 10 || y < 10 || x >= 70 || y >= 70;
            if (inPadding) {
                EXPECT_FALSE(white) << x << "," << y;
            } else if (white) {
                ++whiteInside;
            }
        }
    }
    EXPECT_GT(whiteInside, 0);
    // The gradient runs from a lighter top to a darker bottom of the colour.
    EXPECT_GT(tile.pixelColor(40, 3).lightness(), tile.pixelColor(40, 76).lightness());
    // Rows 3 and 76 both lie in the padding, so the symbol cannot cover them, and column 40 is
    // clear of the rounded corners. Blue above red shows that the lighter top is still tinted, not
    // plain white or grey.
    EXPECT_GT(tile.pixelColor(40, 3).blue(), tile.pixelColor(40, 3).red());
}

// The recording page's badge draws "record.circle": a white ring around a
// white dot, the tile's red between them, along the row through the middle.
TEST(SettingsBadge, TheRecordingBadgeDrawsARingAroundTheRecordDot) {
    const QImage tile = SettingsBadge::render(AppSymbol::recording, QColor(255, 59, 48), 20, 5, 2.5, 4.0).toImage();
    ASSERT_EQ(tile.size(), QSize(80, 80));
    int whiteRuns = 0;
    // Remembers the previous pixel, so a run is counted once, at its first white pixel, however
    // wide it is.
    bool inWhite = false;
    // Starts in the centre of the dot and goes right, crossing the dot once and the ring once. The
    // whole row would meet the ring twice and give three runs.
    for (int x = 40; x < 80; ++x) {
        const QColor c = tile.pixelColor(x, 40);
        // The tile's red channel is already full, so green and blue tell the symbol from the
        // background.
        const bool white = c.red() > 230 && c.green() > 230 && c.blue() > 230;
        if (white && !inWhite) ++whiteRuns;
        inWhite = white;
    }
    EXPECT_EQ(whiteRuns, 2) << "the dot, then the ring";
}

// The separate white shapes a badge draws (8-connected).
int whiteShapes(const QImage& tile) {
    const auto white = [&](int x, int y) {
        const QColor c = tile.pixelColor(x, y);
        return c.red() > 230 && c.green() > 230 && c.blue() > 230;
    };
    // One flag per pixel in row order: in an 80 pixel wide tile the pixel (3, 2) has index 2 * 80
    // + 3 = 163.
    std::vector<bool> seen(std::size_t(tile.width() * tile.height()), false);
    int shapes = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            // A white pixel not yet seen starts a new shape. The fill below then marks all of that
            // shape, so its other pixels are skipped here.
            if (!white(x, y) || seen[std::size_t(y * tile.width() + x)]) continue;
            ++shapes;
            std::vector<QPoint> open{{x, y}};
            // Marked when pushed, not when popped, so no pixel enters the stack twice.
            seen[std::size_t(y * tile.width() + x)] = true;
            while (!open.empty()) {
                const QPoint p = open.back();
                open.pop_back();
                // Visits the pixel and its eight neighbours; the pixel itself is already marked.
                // Diagonal contact joins, so a thin slanting stroke stays one shape.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q = p + QPoint(dx, dy);
                        // The bounds check must come before the index: x = -1 would otherwise read
                        // the flag of a pixel in the row above.
                        if (q.x() < 0 || q.y() < 0 || q.x() >= tile.width() || q.y() >= tile.height()) continue;
                        // For a vector of bool, auto yields a proxy to the stored bit, so the
                        // assignment below writes into seen. A plain bool would be a copy, and the
                        // fill would push the same pixels for ever.
                        auto mark = seen[std::size_t(q.y() * tile.width() + q.x())];
                        if (mark || !white(q.x(), q.y())) continue;
                        mark = true;
                        open.push_back(q);
                    }
            }
        }
    return shapes;
}

// The compositions, widgets and actions badges draw their own symbols: a
// brush, a grid of three by two squares, a wand with its sparkles.
TEST(SettingsBadge, TheCompositionsWidgetsAndActionsBadgesDrawTheirOwnSymbols) {
    const auto badge = [](AppSymbol symbol, QColor colour) {
        return SettingsBadge::render(symbol, colour, 20, 5, 2.5, 4.0).toImage();
    };
    const QImage compositions = badge(AppSymbol::compositions, QColor(88, 86, 214));
    const QImage widgets = badge(AppSymbol::widgets, QColor(52, 199, 89));
    const QImage actions = badge(AppSymbol::actions, QColor(255, 45, 85));
    // Six also requires the gaps between the squares to stay below the white threshold; a single
    // bridge, even a diagonal one, would merge two squares.
    EXPECT_EQ(whiteShapes(widgets), 6) << "three by two squares";
    EXPECT_EQ(whiteShapes(compositions), 1) << "one brush";
    EXPECT_EQ(whiteShapes(actions), 4) << "a wand and three sparkles";
}

// Feeds the storage model from two numbers that a test sets through measure(), and shows a monitor
// over that model. The members are destroyed in reverse order: the monitor before the storage it
// points to, and the storage before the numbers its provider reads.
class StorageMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = Storage::make();
        storage->setEstimateInputsProvider([] {
            Storage::EstimateInputs inputs;
            inputs.resolution = QSize(1920, 1080);
            inputs.framesPerSecond = 30;
            inputs.folder = "/tmp";
            return std::optional(inputs);
        });
        // The path is ignored. A negative total stands for a disk that cannot be measured and
        // becomes no value, while zero stays a real measurement.
        storage->setSpaceProvider([this](const std::filesystem::path&) {
            return DiskSpace{total.load() < 0 ? std::nullopt : std::optional(total.load()), std::optional(free.load())};
        });
        monitor = std::make_unique<StorageMonitor>(storage.get());
        monitor->resize(400, 120);
        monitor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor.get()));
    }

    // Sets both numbers before asking for a refresh, then waits until the model reports them.
    // Returns false if they do not arrive in time, so callers assert on it before looking at the
    // labels.
    bool measure(std::int64_t totalBytes, std::int64_t freeBytes) {
        total = totalBytes;
        free = freeBytes;
        storage->refreshRecordingTimeEstimate();
        return test::spinUntil([&] {
            return storage->totalDiskSpaceInBytes() == (totalBytes < 0 ? std::nullopt : std::optional(totalBytes)) &&
                   storage->freeDiskSpaceInBytes() == freeBytes;
        });
    }

    // Atomic, so the provider may read them from another thread while a test writes them. The
    // starting -1 means no total is known.
    std::atomic<std::int64_t> total{-1};
    std::atomic<std::int64_t> free{0};
    std::shared_ptr<Storage> storage;
    std::unique_ptr<StorageMonitor> monitor;
};

TEST_F(StorageMonitorTest, ShowsOnlyTheWarningUntilTheDiskIsMeasured) {
    EXPECT_TRUE(monitor->unavailableLabel()->isVisible());
    EXPECT_FALSE(monitor->usageBar()->isVisible());
    EXPECT_EQ(monitor->unavailableLabel()->text(), localized("STORAGE_MONITOR_UNAVAILABLE_WARNING"));

    // The expected texts use English digit grouping, so the default locale is switched before the
    // measurement. The member keeps the former default, because it is initialised before the
    // constructor's body runs, and the destructor restores it even when an assertion leaves the
    // test early.
    struct EnglishLocale {
        QLocale previous;
        EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
        ~EnglishLocale() { QLocale::setDefault(previous); }
    } english;
    ASSERT_TRUE(measure(1'000'000'000'000, 250'000'000'000));
    EXPECT_FALSE(monitor->unavailableLabel()->isVisible());
    EXPECT_TRUE(monitor->usageBar()->isVisible());
    EXPECT_EQ(monitor->usedLabel()->text(),
              Texts::storageMonitorDiskSpaceUsedInfo(QStringLiteral("750 GB"), QStringLiteral("1,000 GB")).resolved());
    // 1,000 GB in total less 250 GB free leaves 750 GB used, which is 0.75 of the bar.
    EXPECT_DOUBLE_EQ(monitor->fillFraction(), 0.75);
    EXPECT_EQ(monitor->recordingTimeLabel()->text(), storage->recordingTimeMessage());
    EXPECT_FALSE(monitor->recordingTimeLabel()->text().isEmpty());
    EXPECT_TRUE(monitor->recordingTimeLabel()->wordWrap());
    // The used line in the callout face: under the body, over the caption.
    const double body = monitor->unavailableLabel()->font().pointSizeF();
    const double callout = monitor->usedLabel()->font().pointSizeF();
    EXPECT_LT(callout, body);
    EXPECT_GT(callout, monitor->recordingTimeLabel()->font().pointSizeF());

    // Drawn: the fill covers three quarters of the bar, the track the rest.
    QWidget* bar = monitor->usageBar();
    const QImage picture = bar->grab().toImage();
    const int y = picture.height() / 2;
    // The samples at 70 and 85 percent lie on either side of the fill's end at 75. The one at 10
    // percent shows that the fill reaches back to the left in one colour.
    const QColor fill = picture.pixelColor(picture.width() * 70 / 100, y);
    const QColor track = picture.pixelColor(picture.width() * 85 / 100, y);
    EXPECT_NE(fill, track);
    EXPECT_EQ(fill, picture.pixelColor(picture.width() * 10 / 100, y));

    // The disk gone: the warning again.
    ASSERT_TRUE(measure(-1, 0));
    EXPECT_TRUE(monitor->unavailableLabel()->isVisible());
}

TEST_F(StorageMonitorTest, FillStaysWithinTheBar) {
    // A total of zero counts as measured, and the fraction must come out as 0 instead of dividing
    // by it.
    ASSERT_TRUE(measure(0, 0));
    EXPECT_EQ(monitor->fillFraction(), 0);
    // More free than total: nothing used, never a negative fill.
    ASSERT_TRUE(measure(1000, 5000));
    EXPECT_EQ(monitor->fillFraction(), 0);
    // Nothing free is the other end of the range: 1000 of 1000 used fills the bar exactly.
    ASSERT_TRUE(measure(1000, 0));
    EXPECT_EQ(monitor->fillFraction(), 1);
}

} // namespace
} // namespace kestrin
