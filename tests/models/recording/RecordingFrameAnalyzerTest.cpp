#include "models/recording/RecordingFrameAnalyzer.h"

#include "foundation/SupportRoot.h"
#include "models/recording/RecordingModel.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(RecordingFrameAnalyzerTest, CapacityBelowThreeBecomesTwo) {
    for (const int capacity : {0, 1, 2}) EXPECT_EQ(RecordingFrameAnalyzer(capacity, 600).capacity(), 2) << capacity;
    EXPECT_EQ(RecordingFrameAnalyzer(3, 600).capacity(), 3);
}

// The frame arrival is tracked by the one process-wide answer, taken once:
// the variable changed later does not count.
TEST(RecordingFrameAnalyzerTest, TheModelsAnalyzerFollowsTheProcessWideSupportRootOverride) {
    ASSERT_TRUE(isSupportRootOverridden());
    const QByteArray saved = qgetenv("KESTRIN_SUPPORT_DIRECTORY");
    qunsetenv("KESTRIN_SUPPORT_DIRECTORY");
    bool tracks = false;
    {
        RecordingModel model;
        tracks = model.frameAnalyzer().tracksFrameArrival();
        model.frameAnalyzer().addFrame(MediaTime{1, 600});
        EXPECT_TRUE(model.frameAnalyzer().lastFrameDate().has_value());
    }
    qputenv("KESTRIN_SUPPORT_DIRECTORY", saved);
    EXPECT_TRUE(tracks);
}

TEST(RecordingFrameAnalyzerTest, MeasuresTheMeanIntervalOverTheRing) {
    struct Case {
        const char* name;
        std::int32_t timescale;
        std::int64_t step;
        double expected;
    };
    const Case cases[] = {
        {"30 fps at 600", 600, 20, 30.0},
        {"29.97 fps at 30000", 30000, 1001, 5.0 * 30000 / 5005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFrameAnalyzer analyzer(6, c.timescale);
        for (int i = 0; i < 5; ++i) analyzer.addFrame({i * c.step, c.timescale});
        EXPECT_EQ(analyzer.pendingRate(), std::nullopt); // five frames give no rate yet
        analyzer.addFrame({5 * c.step, c.timescale});
        ASSERT_TRUE(analyzer.pendingRate());
        EXPECT_DOUBLE_EQ(*analyzer.pendingRate(), c.expected);
    }
}

TEST(RecordingFrameAnalyzerTest, InvalidTimesChangeNothing) {
    RecordingFrameAnalyzer analyzer(6, 600);
    analyzer.setTracksFrameArrival(true);
    for (int i = 0; i < 5; ++i) analyzer.addFrame({i * 20, 600});
    analyzer.addFrame({}); // invalid: not the sixth frame
    EXPECT_EQ(analyzer.pendingRate(), std::nullopt);
    analyzer.reset();
    analyzer.addFrame({});
    EXPECT_EQ(analyzer.lastFrameDate(), std::nullopt);
    analyzer.addFrame({0, 600});
    EXPECT_TRUE(analyzer.lastFrameDate());
}

// Repeated or backward times give no rate: infinity or a negative figure
// would reach the storage estimate.
TEST(RecordingFrameAnalyzerTest, OnlyFiniteRoundedPositiveRatesArePublished) {
    struct Case {
        double rate;
        double stored;
    };
    const Case cases[] = {{30.125, 30.13}, {30.124, 30.12}, {std::numeric_limits<double>::infinity(), 30.12},
                          {-30.0, 30.12}, {std::nan(""), 30.12}, {0.001, 30.12}};
    RecordingFrameAnalyzer analyzer(6, 600);
    for (const auto& c : cases) {
        analyzer.storeFramesPerSecond(c.rate);
        EXPECT_DOUBLE_EQ(analyzer.framesPerSecond(), c.stored) << c.rate;
    }
    RecordingFrameAnalyzer repeated(3, 600);
    for (int i = 0; i < 4; ++i) repeated.addFrame({100, 600});
    ASSERT_TRUE(repeated.pendingRate());
    repeated.storeFramesPerSecond(*repeated.pendingRate());
    EXPECT_EQ(repeated.framesPerSecond(), 0);
    EXPECT_EQ(repeated.framesPerSecondText(), QStringLiteral("..."));
}

TEST(RecordingFrameAnalyzerTest, DeliversOnlyWhileStartedAndResetClearsTheRate) {
    RecordingFrameAnalyzer analyzer(6, 600);
    for (int i = 0; i < 6; ++i) analyzer.addFrame({i * 20, 600});
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(analyzer.framesPerSecond(), 0); // not started
    analyzer.start();
    ASSERT_TRUE(test::spinUntil([&] { return analyzer.framesPerSecond() == 30; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(analyzer.framesPerSecondText(), QStringLiteral("30 fps"));
    analyzer.reset();
    ASSERT_TRUE(test::spinUntil([&] { return analyzer.framesPerSecond() == 0; }, std::chrono::milliseconds(500)));
    analyzer.stop();
}

} // namespace
} // namespace kestrin
