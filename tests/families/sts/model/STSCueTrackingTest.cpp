// The bookkeeping of the STS JSON playbacks: cue order, which cue is the
// latest, when a cue keeps its time, and the transitions the elapsed
// widgets are told of.
#include "families/sts/model/STSConnectionHandler.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sts_cue_tracking_test {
namespace {

using namespace std::chrono_literals;
using State = STSCue::State;
using Tracking = STSConnectionHandler::Tracking;

STSTime at(std::chrono::milliseconds ms) { return STSTime{} + ms; }

STSCueProvider row(const char* playback, const char* number, State state, const char* label = "L") {
    return {QString::fromUtf8(playback), QString::fromUtf8(number), {}, QString::fromUtf8(label), state};
}

struct Pass {
    Tracking tracking;
    std::set<State> observed{State::started, State::loaded, State::unloaded};
    void run(const std::vector<STSCueProvider>& table, STSTime now) {
        tracking.process(
            table, [&](const STSCueProvider& c) { return c.state && observed.count(*c.state) > 0; },
            [](const STSCueProvider& c) { return c.state == State::started; }, now);
    }
};

TEST(STSCueTracking, TheLatestCueIsTheFirstChangeInStateThenNameOrder) {
    struct Case {
        const char* why;
        std::vector<STSCueProvider> table;
        const char* latest;
    };
    const Case cases[] = {
        {"started before loaded, whatever the names", {row("A", "1", State::loaded), row("Z", "1", State::started)}, "Z"},
        {"two started: the name sorting first", {row("9", "1", State::started), row("10", "1", State::started)}, "10"},
        {"unknown is not observed", {row("1", "1", State::unknown)}, nullptr},
    };
    for (const auto& c : cases) {
        Pass pass;
        pass.run(c.table, at(1s));
        if (c.latest)
            EXPECT_EQ(pass.tracking.latestCue->playback, QString::fromUtf8(c.latest)) << c.why;
        else
            EXPECT_FALSE(pass.tracking.latestCue) << c.why;
    }
}

TEST(STSCueTracking, CuesKeepTheirTimeUntilNumberOrStateChanges) {
    Pass pass;
    pass.run({row("1", "5", State::started), row("2", "1", State::loaded)}, at(1s));
    EXPECT_EQ(pass.tracking.latestCue->playback, QStringLiteral("1"));

    // A label alone: the time stays, no change, so the first cue of the list is the latest.
    pass.run({row("1", "5", State::started, "New"), row("2", "1", State::loaded)}, at(2s));
    EXPECT_EQ(pass.tracking.cues[0].received, at(1s));
    EXPECT_EQ(pass.tracking.cues[0].label, QStringLiteral("New"));
    EXPECT_TRUE(pass.tracking.playbackPreviousTransitions.empty());

    // Playback 2 loads another cue: it is the change, though it sorts after 1.
    pass.run({row("1", "5", State::started), row("2", "2", State::loaded)}, at(3s));
    EXPECT_EQ(pass.tracking.latestCue->playback, QStringLiteral("2"));
    EXPECT_EQ(pass.tracking.latestCue->received, at(3s));

    // The started cue changes number: a transition of 4 s on its playback.
    pass.run({row("1", "6", State::started), row("2", "2", State::loaded)}, at(5s));
    const auto& transitions = pass.tracking.playbackPreviousTransitions;
    ASSERT_EQ(transitions.count(QStringLiteral("1")), 1u);
    EXPECT_DOUBLE_EQ(transitions.at(QStringLiteral("1")).previousDuration(), 4.0);
    ASSERT_TRUE(pass.tracking.latestElapsedPreviousTransition);
    EXPECT_EQ(pass.tracking.latestElapsedPreviousTransition->previousCue.number, QStringLiteral("5"));

    // Going to loaded leaves the elapsed list and its transition.
    pass.run({row("1", "6", State::loaded), row("2", "2", State::loaded)}, at(6s));
    EXPECT_TRUE(pass.tracking.elapsedCues.empty());
    EXPECT_TRUE(pass.tracking.playbackPreviousTransitions.empty());
    EXPECT_EQ(pass.tracking.latestElapsedCue->number, QStringLiteral("6"));
}

TEST(STSCueTracking, NothingObservedStillTimesTheStartedCues) {
    Pass pass;
    pass.run({row("1", "5", State::started)}, at(1s));
    pass.observed.clear();
    pass.run({row("1", "6", State::started)}, at(2s));
    EXPECT_TRUE(pass.tracking.cues.empty());
    EXPECT_EQ(pass.tracking.latestCue->number, QStringLiteral("5"));
    EXPECT_EQ(pass.tracking.latestElapsedCue->number, QStringLiteral("6"));
    // A widget following a playback with no observed cue gets nothing.
    EXPECT_FALSE(Tracking::cueFor(pass.tracking.cues, pass.tracking.latestCue, QStringLiteral("1")));
    EXPECT_EQ(Tracking::cueFor(pass.tracking.elapsedCues, pass.tracking.latestElapsedCue, QStringLiteral("1"))->number,
              QStringLiteral("6"));
    // Names match whole: " 1" and "01" are other playbacks.
    EXPECT_FALSE(Tracking::cueFor(pass.tracking.elapsedCues, pass.tracking.latestElapsedCue, QStringLiteral("01")));
    EXPECT_FALSE(Tracking::cueFor(pass.tracking.elapsedCues, pass.tracking.latestElapsedCue, QStringLiteral("1 ")));
}

} // namespace
} // namespace sts_cue_tracking_test
} // namespace kestrin
