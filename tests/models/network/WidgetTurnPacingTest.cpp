#include "models/network/ConnectionWidgetFeeds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace widget_turn_pacing_test {
namespace {

using namespace std::chrono_literals;

// Feeds whose pictures come every period from a start, or not at all.
class PacedFeeds : public ConnectionWidgetFeeds {
public:
    using Clock = std::chrono::steady_clock;
    PacedFeeds(Clock::duration period, std::optional<Clock::time_point> start) : period_(period), start_(start) {}
    std::shared_ptr<SerialQueue> queue() const override { return nullptr; }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid&) const override { return {}; }
    Clock::duration framePeriod() const override { return period_; }
    std::optional<Clock::time_point> nextFrame(Clock::time_point after) const override {
        if (!start_ || period_ <= Clock::duration::zero()) return std::nullopt;
        if (after < *start_) return *start_;
        return *start_ + ((after - *start_) / period_ + 1) * period_;
    }

private:
    Clock::duration period_;
    std::optional<Clock::time_point> start_;
};

TEST(WidgetTurnPacing, WithoutSteadyPicturesATurnWaitsTheRestOfAFrameOfThePicturesOrOf60Hz) {
    WidgetTurnPacing pacing;
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(pacing.turnAt(PacedFeeds(0s, std::nullopt), now), now) << "the first turn goes at once";
    pacing.turnBegins(now);
    const struct {
        const char* name;
        std::chrono::steady_clock::duration framePeriod;
        std::chrono::steady_clock::duration wait;
    } cases[] = {
        {"pictures unknown: 60 Hz", 0s, WidgetTurnPacing::interval},
        {"pictures faster than 60 Hz", 1ms, WidgetTurnPacing::interval},
        {"slow pictures: their own gap", 10s, 10s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pacing.turnAt(PacedFeeds(c.framePeriod, std::nullopt), now + 1ms), now + c.wait) << c.name;
        EXPECT_EQ(pacing.turnAt(PacedFeeds(c.framePeriod, std::nullopt), now + 20s), now + 20s) << c.name;
    }
}

TEST(WidgetTurnPacing, WithSteadyPicturesEveryConnectionsTurnRunsJustBeforeThePictureOnce) {
    using std::chrono::milliseconds;
    const auto start = std::chrono::steady_clock::now();
    const milliseconds period(40);
    const PacedFeeds feeds(period, start);
    const auto before = [&](int frame) { return start + frame * period - WidgetTurnPacing::frameLead; };
    // Two connections whose values come at different moments meet before the same picture.
    WidgetTurnPacing a;
    WidgetTurnPacing b;
    EXPECT_EQ(a.turnAt(feeds, start + 1ms), before(1));
    EXPECT_EQ(b.turnAt(feeds, start + 30ms), before(1));
    // Within the lead, the picture is too near: the next one.
    EXPECT_EQ(b.turnAt(feeds, before(1) + 1ms), before(2));
    // A turn that began late is not followed by a second one before the same picture.
    a.turnBegins(before(1) + 2ms);
    EXPECT_EQ(a.turnAt(feeds, before(1) + 3ms), before(2));
    EXPECT_EQ(a.turnAt(feeds, before(2) + 1ms), before(3));
    // Pictures faster than 60 Hz: a turn every other picture at most.
    const PacedFeeds fast(milliseconds(8), start);
    WidgetTurnPacing c;
    c.turnBegins(start + 5ms);
    const auto next = c.turnAt(fast, start + 6ms);
    EXPECT_GE(next - (start + 5ms), WidgetTurnPacing::interval - milliseconds(4));
    EXPECT_EQ((next + WidgetTurnPacing::frameLead - start) % milliseconds(8), milliseconds(0));
}

} // namespace
} // namespace widget_turn_pacing_test
} // namespace kestrin
