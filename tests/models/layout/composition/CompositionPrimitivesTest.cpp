/*
 * Checks the small value types around a composition: resolutions and their stored form, presets,
 * the grid, the command lists and the log lines. Many tests walk a table of inputs with worked
 * results, so a new case is usually one more row. The log tests write through the shared log and
 * then read its file back, which works only after a flush.
 */
#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "foundation/StoredJson.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/CompositionGrid.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/composition/ResolutionPreset.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <fstream>
#include <unordered_set>

using namespace kestrin;
using Json = nlohmann::ordered_json;

namespace {

// fromSize cuts the fraction off, so 1920.9 becomes 1920 and -0.9 becomes 0. rounding moves halves
// away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
TEST(Resolution, MadeFromSizesTruncatesOrRoundsHalfAwayFromZero) {
    const struct {
        double w, h;
        bool rounding;
        int ew, eh;
    } cases[] = {
        {1920, 1080.4, false, 1920, 1080}, {1920.9, 1080.9, false, 1920, 1080}, {2.5, -2.5, true, 3, -3},
        {1920.4, 1080.5, true, 1920, 1081}, {-0.9, 0.9, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = c.rounding ? Resolution::rounding(c.w, c.h) : Resolution::fromSize(c.w, c.h);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->width(), c.ew);
        EXPECT_EQ(r->height(), c.eh);
        EXPECT_EQ(r->size(), QSizeF(c.ew, c.eh));
    }
    // NaN, infinity and a side beyond the 32-bit range give no resolution at all; 3e9 is above the
    // limit of 2147483647.
    EXPECT_FALSE(Resolution::fromSize(std::nan(""), 1));
    EXPECT_FALSE(Resolution::fromSize(1, INFINITY));
    EXPECT_FALSE(Resolution::fromSize(3e9, 1));
}

// Both values truncate to 1920 x 1080, so they must be equal and hash alike, or a set would keep
// them twice. Swapped sides are a different resolution, which leaves two entries out of three.
TEST(Resolution, EqualityAndHashLookAtIntegerDimensions) {
    const auto a = *Resolution::fromSize(1920, 1080.4);
    const auto b = *Resolution::fromSize(1920.7, 1080);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Resolution>{}(a), std::hash<Resolution>{}(b));
    EXPECT_NE(a, Resolution(1080, 1920));
    std::unordered_set<Resolution> set{a, b, Resolution(1080, 1920)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Resolution, StoredFormRoundTripsAndRefusesWhatNoOutputHas) {
    Json json = Resolution(1920, 1080);
    EXPECT_EQ(json.dump(), R"({"width":1920,"height":1080})");
    EXPECT_EQ(json.get<Resolution>(), Resolution(1920, 1080));
    // A floating-point number is accepted as long as it is whole.
    EXPECT_EQ(Json::parse(R"({"width":1920.0,"height":1080})").get<Resolution>(), Resolution(1920, 1080));
    // Refused are a fraction, a missing side, a string, a boolean and numbers outside 32 bits;
    // 2147483648 is one more than the largest side. Each has to surface as StoredValueError, also
    // where the key is absent.
    for (const char* bad : {R"({"width":1920.5,"height":1080})", R"({"height":1080})", R"({"width":1920})",
                            R"({"width":"1920","height":1080})", R"({"width":2147483648,"height":1080})",
                            R"({"width":true,"height":1080})", R"({"width":1e300,"height":1080})"}) {
        EXPECT_THROW(Json::parse(bad).get<Resolution>(), StoredValueError) << bad;
    }
    // Any 32-bit side reads; what uses a resolution bounds it.
    EXPECT_EQ(Json::parse(R"({"width":0,"height":1080})").get<Resolution>(), Resolution(0, 1080));
    EXPECT_EQ(Json::parse(R"({"width":-4,"height":1080})").get<Resolution>(), Resolution(-4, 1080));
    EXPECT_EQ(Json::parse(R"({"width":16385,"height":-2147483648})").get<Resolution>(), Resolution(16385, INT32_MIN));
}

// The label in brackets appears only when both sides match a known format; a single extra pixel
// row drops it.
TEST(Resolution, DisplayNameNeedsTheExactFormat) {
    EXPECT_EQ(Resolution::displayName(1280, 720), QStringLiteral("1280 x 720 (720p Landscape)"));
    EXPECT_EQ(Resolution::displayName(1280, 721), QStringLiteral("1280 x 721"));
    EXPECT_EQ(Resolution(3840, 2160).displayName(), Resolution::displayName(3840, 2160));
}

// Pins the number of each preset, so reordering the enum cannot change them unnoticed. custom is 0
// and has the same size as hd720p.
TEST(ResolutionPreset, RawValuesSizesAndTitles) {
    const struct {
        int raw;
        ResolutionPreset preset;
        QSizeF size;
        const char* title;
    } cases[] = {
        {1, ResolutionPreset::hd720p, {1280, 720}, "720p Landscape"},
        {2, ResolutionPreset::hd1080p, {1920, 1080}, "1080p Landscape"},
        {3, ResolutionPreset::hd4k, {3840, 2160}, "4K Landscape"},
        {4, ResolutionPreset::hd720pPortrait, {720, 1280}, "720p Portrait"},
        {5, ResolutionPreset::hd1080pPortrait, {1080, 1920}, "1080p Portrait"},
        {6, ResolutionPreset::hd4kPortrait, {2160, 3840}, "4K Portrait"},
        {0, ResolutionPreset::custom, {1280, 720}, "Custom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolutionPresetFromRawValue(c.raw), c.preset);
        EXPECT_EQ(presetSize(c.preset), c.size);
        EXPECT_EQ(title(c.preset).resolved(), QString::fromUtf8(c.title));
    }
    // An unknown number gives no preset and does not fall back to custom.
    EXPECT_FALSE(resolutionPresetFromRawValue(7));
    EXPECT_FALSE(resolutionPresetFromRawValue(-1));
    EXPECT_EQ(presetMatching({1920, 1080}), ResolutionPreset::hd1080p);
    // Two presets have this size, and the named one must win over custom. custom is the answer
    // only when no named preset fits, as with 1000 x 1000.
    EXPECT_EQ(presetMatching({1280, 720}), ResolutionPreset::hd720p);
    EXPECT_EQ(presetMatching({1000, 1000}), ResolutionPreset::custom);
}

// The spacing is a multiple of four, so its half and quarter are whole numbers too: 60 gives 30
// and 15. This is visible at 1600 x 900, where scaling up the 40 of 1280 x 720 would give 50, but
// the result stays at 40. Swapping the sides does not change it.
TEST(CompositionGrid, SpacingSearchMatchesTheWorkedValues) {
    const struct {
        double w, h;
        double spacing;
    } cases[] = {
        {1280, 720, 40},  {1920, 1080, 60}, {3840, 2160, 120}, {720, 1280, 40},  {1080, 1920, 60},
        {7680, 4320, 240}, {2560, 1440, 80}, {1024, 768, 32},   {1440, 1080, 60}, {1600, 900, 40},
        {1000, 1000, 40}, {100, 37, 4},
    };
    for (const auto& c : cases) {
        const auto grid = CompositionGrid::make(c.w, c.h);
        EXPECT_EQ(grid.spacing(), c.spacing) << c.w << " x " << c.h;
        EXPECT_EQ(grid.size(), QSizeF(c.w, c.h));
        // Stops the test here if the count is wrong, because the next lines index into the list.
        ASSERT_EQ(grid.zoomDivisions().size(), 3u);
        EXPECT_EQ(grid.zoomDivisions()[1], (CompositionGrid::ZoomDivision{2, double(int(c.spacing) / 2)}));
        EXPECT_EQ(grid.zoomDivisions()[2], (CompositionGrid::ZoomDivision{4, double(int(c.spacing) / 4)}));
        EXPECT_EQ(int(grid.spacing()) % 4, 0);
    }
}

// One side that is too short or not finite is enough to lose the grid. The empty grid reports
// spacing 0 and size 0 x 0 instead of the size asked for, so code that divides by the spacing has
// to check for 0 first.
TEST(CompositionGrid, TooSmallOrUnusableSizesGiveTheEmptyGrid) {
    for (const auto& [w, h] : std::vector<std::pair<double, double>>{
             {10, 10}, {4, 4}, {3, 100}, {100, 3}, {std::nan(""), 100}, {100, INFINITY}, {-50, -50}}) {
        const auto grid = CompositionGrid::make(w, h);
        EXPECT_EQ(grid.spacing(), 0) << w << " x " << h;
        EXPECT_TRUE(grid.zoomDivisions().empty());
        EXPECT_EQ(grid.size(), QSizeF(0, 0));
    }
}

TEST(CompositionCommands, ListInContractOrderWithTheirTitles) {
    ASSERT_EQ(allCompositionAlignments().size(), 6u);
    EXPECT_EQ(buttonTitle(CompositionAlignment::center).key, "WIDGET_COMMON_ALIGN_HORIZONTAL_BUTTON_TITLE");
    EXPECT_EQ(buttonTitle(CompositionAlignment::middle).key, "WIDGET_COMMON_ALIGN_VERTICAL_BUTTON_TITLE");
    EXPECT_EQ(allCompositionZOrders().back(), CompositionZOrder::back);
    EXPECT_EQ(title(CompositionZOrder::front).key, "WIDGET_COMMON_ORDER_FRONT_BUTTON_TITLE");
    EXPECT_EQ(title(CompositionDistribution::vertically).key, "WIDGET_COMMON_DISTRIBUTE_VERTICALLY_BUTTON_TITLE");
    // A title that resolves to its own key has no text behind it, so this catches an alignment
    // without a translation.
    for (auto a : allCompositionAlignments()) EXPECT_NE(buttonTitle(a).resolved(), QString::fromStdString(buttonTitle(a).key));
}

TEST(CompositionLog, ReasonTexts) {
    EXPECT_EQ(reasonText(CompositionChangeReason::userSelection), "user selection");
    EXPECT_EQ(reasonText(CompositionChangeReason::resolutionChange), "resolution change");
    EXPECT_EQ(reasonText(CompositionChangeReason::oscAction), "OSC action");
    EXPECT_EQ(reasonText(CompositionChangeReason::fileNew), "file new");
    EXPECT_EQ(reasonText(CompositionChangeReason::fileOpen), "file open");
    EXPECT_EQ(reasonText(CompositionChangeReason::deleted), "deleted");
}

} // namespace

namespace {

// Returns the whole log file so far, including lines from earlier tests. The flush comes first, as
// entries still waiting to be written would be missing from the file.
std::vector<std::string> logLines() {
    EXPECT_TRUE(Log::flush());
    std::ifstream in(Log::logger().openFileHandlePath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares only the end of each line, because what the log puts in front of the message is not
// under test. The length check must come first: the subtraction is unsigned and would wrap around
// for a line shorter than tail.
bool logged(const std::string& tail) {
    for (const auto& line : logLines()) {
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

// A line break in a name is written as a backslash and an n, so the name cannot begin a log line
// of its own. The id comes out in upper case without braces, and without a reason the brackets are
// dropped.
TEST(CompositionLog, ActivationAndDeactivationLines) {
    const QUuid id = QUuid::fromString(QStringLiteral("5c2e9f0e-7c36-4e1b-9a7d-2b4d3f2e1a10"));
    logCompositionActivated(QStringLiteral("Act 1\nfake"), id, CompositionChangeReason::oscAction);
    logCompositionActivated(QStringLiteral("Plain"), id, std::nullopt);
    logCompositionDeactivated(CompositionChangeReason::deleted);
    logCompositionDeactivated(std::nullopt);
    EXPECT_TRUE(logged("[Composition] Activated composition Act 1\\nfake 5C2E9F0E-7C36-4E1B-9A7D-2B4D3F2E1A10 (OSC action)"));
    // The match is on the line's end, so this also proves that nothing follows the id when no
    // reason is given.
    EXPECT_TRUE(logged("[Composition] Activated composition Plain 5C2E9F0E-7C36-4E1B-9A7D-2B4D3F2E1A10"));
    EXPECT_TRUE(logged("[Composition] Deactivated composition (deleted)"));
    EXPECT_TRUE(logged("[Composition] Deactivated composition"));
}

} // namespace
