// How datagrams become the Emtech connection's records and what the widgets
// get: each case runs a few datagrams through the records at known times.
#include "families/emtech/model/EmtechCueRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace emtech_cue_records_test {
namespace {

using namespace std::chrono_literals;
using State = EmtechPlayback::State;
using Time = std::chrono::steady_clock::time_point;

constexpr auto A = State::active;
constexpr auto I = State::inactive;

const Time t0 = Time() + 1000s;

EmtechInfo info(std::vector<EmtechPlayback> players, std::vector<EmtechAxis> axes = {}) {
    return {QStringLiteral("console"), std::move(players), std::move(axes)};
}
EmtechPlayback player(std::int64_t id, const char* cue, State state, const char* label = "L") {
    return {id, QString::fromLatin1(cue), QString::fromLatin1(label), state};
}
std::vector<std::int64_t> players(const std::vector<EmtechCue>& cues) {
    std::vector<std::int64_t> out;
    for (const auto& cue : cues) out.push_back(cue.playback);
    return out;
}

struct Step {
    std::optional<EmtechInfo> datagram; // none: a refresh
    Time at;
};
struct Case {
    const char* name;
    EmtechObservedStates observed;
    std::vector<Step> steps;
    std::function<void(const EmtechCueRecords&, const EmtechCueRecords::Result&)> check;
};

TEST(EmtechCueRecords, DatagramsBecomeCuesTransitionsAndAxes) {
    const Case cases[] = {
        {"display order: active before inactive, then by number",
         {},
         {{info({player(3, "1", A), player(1, "1", I), player(2, "1", A)}), t0}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result& out) {
             EXPECT_EQ(players(r.cues), (std::vector<std::int64_t>{2, 3, 1}));
             EXPECT_EQ(players(r.elapsedCues), (std::vector<std::int64_t>{2, 3}));
             ASSERT_TRUE(out.cues && out.cues->latestCue);
             EXPECT_EQ(out.cues->latestCue->playback, 2);
             EXPECT_EQ(out.cues->latestElapsedCue->playback, 2);
         }},
        {"no observed state: no cues, the latest cue stays, elapsed follows every active player",
         {false, false},
         {{info({player(1, "1", A)}), t0}, {info({player(1, "2", A), player(2, "1", A)}), t0 + 5s}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result& out) {
             EXPECT_TRUE(r.cues.empty());
             EXPECT_FALSE(out.cues->latestCue);
             EXPECT_EQ(players(r.elapsedCues), (std::vector<std::int64_t>{1, 2}));
             EXPECT_EQ(r.latestElapsedCue->number, QStringLiteral("2"));
         }},
        {"a new label alone is no change: the time stays, the latest cue is the first of the list",
         {},
         {{info({player(1, "4", A), player(2, "7", A)}), t0},
          {info({player(1, "4", A), player(2, "8", A)}), t0 + 1s},
          {info({player(1, "4", A), player(2, "8", A, "Renamed")}), t0 + 2s}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result&) {
             EXPECT_EQ(r.cues[1].received, t0 + 1s);
             EXPECT_EQ(r.cues[1].label, QStringLiteral("Renamed"));
             EXPECT_EQ(r.latestCue->playback, 1);
         }},
        {"a cue change makes the latest cue and transitions for the player and overall",
         {},
         {{info({player(1, "1", A), player(2, "5", A)}), t0},
          {info({player(1, "1", A), player(2, "6", A)}), t0 + 12500ms}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result&) {
             EXPECT_EQ(r.latestCue->playback, 2);
             EXPECT_EQ(r.latestCue->received, t0 + 12500ms);
             EXPECT_EQ(r.latestElapsedCue->number, QStringLiteral("6"));
             ASSERT_EQ(r.playbackPreviousTransitions.count(2), 1u);
             EXPECT_EQ(r.playbackPreviousTransitions.at(2).previousCue.number, QStringLiteral("5"));
             EXPECT_EQ(r.playbackPreviousTransitions.at(2).transitionedAt, t0 + 12500ms);
             EXPECT_EQ(r.playbackPreviousTransitions.count(1), 0u);
             // From the previous latest elapsed cue, player 1's.
             ASSERT_TRUE(r.latestPreviousTransition);
             EXPECT_EQ(r.latestPreviousTransition->previousCue.playback, 1);
         }},
        {"a player that goes inactive loses its elapsed cue and transition",
         {},
         {{info({player(2, "5", A)}), t0}, {info({player(2, "6", A)}), t0 + 1s}, {info({player(2, "6", I)}), t0 + 2s}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result&) {
             EXPECT_TRUE(r.elapsedCues.empty());
             EXPECT_TRUE(r.playbackPreviousTransitions.empty());
             EXPECT_EQ(players(r.cues), std::vector<std::int64_t>{2});
             // The overall transition is never cleared.
             EXPECT_TRUE(r.latestPreviousTransition);
         }},
        {"a refresh re-sends the stored datagram and keeps the latest cue",
         {},
         {{info({player(1, "1", A), player(4, "1", A)}), t0},
          {info({player(1, "1", A), player(4, "2", A)}), t0 + 3s},
          {info({player(1, "1", A), player(4, "3", A)}), t0 + 10s},
          {std::nullopt, t0 + 20s}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result& out) {
             ASSERT_TRUE(out.cues);
             EXPECT_EQ(out.cues->latestCue->playback, 4);
             EXPECT_EQ(out.cues->latestCue->received, t0 + 10s);
             const auto seeds = r.refreshSeeds();
             ASSERT_EQ(seeds.size(), 3u); // players 1 and 4, then all
             EXPECT_EQ(seeds[1].player, 4);
             EXPECT_EQ(seeds[1].lastCue, t0 + 10s);
             EXPECT_EQ(seeds[1].previousTime, 7.0);
             EXPECT_EQ(seeds[1].previousPlaybackNumber, 4);
             EXPECT_FALSE(seeds[0].previousTime);
             EXPECT_FALSE(seeds[2].player);
         }},
        {"axes by name, the later of two names wins",
         {},
         {{info({}, {{QStringLiteral("Lift"), true}, {QStringLiteral("Lift"), false}, {QStringLiteral("Fly"), true}}), t0}},
         [](const EmtechCueRecords& r, const EmtechCueRecords::Result& out) {
             ASSERT_TRUE(out.axes);
             EXPECT_EQ(out.axes->size(), 2);
             EXPECT_FALSE(out.axes->value(QStringLiteral("Lift")).enabled);
             EXPECT_EQ(r.axes, out.axes);
             EXPECT_FALSE(out.cues->latestCue);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmtechCueRecords records;
        records.observedStates = c.observed;
        EmtechCueRecords::Result last;
        for (const auto& step : c.steps) {
            last = records.process(step.datagram ? &*step.datagram : nullptr, step.at);
            if (step.datagram) records.info = step.datagram;
        }
        c.check(records, last);
    }
}

TEST(EmtechCueRecords, NothingBeforeTheFirstDatagram) {
    EmtechCueRecords records;
    const auto result = records.process(nullptr, t0);
    EXPECT_FALSE(result.cues);
    EXPECT_FALSE(result.axes);
    EXPECT_TRUE(records.refreshSeeds().empty());
}

TEST(EmtechCueRecords, TheDisplayOrderIsStableForEqualPlayers) {
    const auto ordered = emtechDisplayOrder({player(2, "b", A), player(2, "a", A), player(1, "x", I)});
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].cue, QStringLiteral("b"));
    EXPECT_EQ(ordered[1].cue, QStringLiteral("a"));
    EXPECT_EQ(ordered[2].id, 1);
}

} // namespace
} // namespace emtech_cue_records_test
} // namespace kestrin
