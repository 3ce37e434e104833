#include "models/network/ConnectionWidgetFeeds.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace widget_turn_pacing_test {
namespace {

using namespace std::chrono_literals;

TEST(WidgetTurnPacing, ATurnWaitsTheRestOfAFrameOfThePicturesOrOf60Hz) {
    WidgetTurnPacing pacing;
    EXPECT_EQ(pacing.delay(), std::chrono::steady_clock::duration::zero()) << "the first turn goes at once";
    pacing.turnBegins();
    struct Case {
        const char* name;
        std::chrono::steady_clock::duration framePeriod;
        std::chrono::steady_clock::duration atLeast;
        std::chrono::steady_clock::duration atMost;
    };
    // Bounds far apart, so a slow machine between the two calls changes nothing.
    const std::vector<Case> cases{
        {"pictures unknown: 60 Hz", 0s, 1ms, WidgetTurnPacing::interval},
        {"pictures faster than 60 Hz", 1ms, 1ms, WidgetTurnPacing::interval},
        {"slow pictures: their own gap", 10s, 5s, 10s},
    };
    for (const auto& c : cases) {
        const auto wait = pacing.delay(c.framePeriod);
        EXPECT_GE(wait, c.atLeast) << c.name;
        EXPECT_LE(wait, c.atMost) << c.name;
    }
}

} // namespace
} // namespace widget_turn_pacing_test
} // namespace kestrin
