#include "families/hudson/model/HudsonCueTracking.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using State = HudsonCue::State;

const std::set<State> defaultObserved{State::running, State::stopped, State::completed};

HudsonTime at(std::chrono::milliseconds ms) { return HudsonTime{} + ms; }

HudsonPlayback table(std::initializer_list<std::tuple<const char*, double, State>> rows) {
    HudsonPlayback out;
    for (const auto& [name, cue, state] : rows)
        out.insert(QString::fromUtf8(name), HudsonCue{cue, state, QStringLiteral("L") + QString::fromUtf8(name)});
    return out;
}

std::vector<QString> playbacks(const std::vector<HudsonCueProvider>& list) {
    std::vector<QString> out;
    for (const auto& p : list) out.push_back(p.playback);
    return out;
}

const HudsonCueProvider& of(const std::vector<HudsonCueProvider>& list, const char* playback) {
    for (const auto& p : list)
        if (p.playback == QString::fromUtf8(playback)) return p;
    throw std::runtime_error("no such playback");
}

TEST(HudsonCueTracking, CuesKeepTheirStartWhileNumberAndStateStay) {
    HudsonCueTracking t;
    t.process(table({{"1", 5, State::running}, {"2", 3, State::running}}), defaultObserved, at(1000ms));
    EXPECT_EQ(playbacks(t.cues), (std::vector<QString>{"1", "2"}));
    // Nothing was known before: the first in cue order.
    EXPECT_EQ(t.latestCue->playback, QStringLiteral("1"));
    EXPECT_EQ(t.latestElapsedCue->playback, QStringLiteral("1"));
    EXPECT_FALSE(t.latestElapsedPreviousTransition);

    // Playback 2 moves on: it is new, playback 1 keeps its start.
    t.process(table({{"1", 5, State::running}, {"2", 4, State::running}}), defaultObserved, at(3000ms));
    EXPECT_EQ(t.latestCue->playback, QStringLiteral("2"));
    EXPECT_EQ(t.latestCue->number, QStringLiteral("4.0"));
    EXPECT_EQ(of(t.cues, "1").received, at(1000ms));
    EXPECT_EQ(of(t.cues, "2").received, at(3000ms));
    ASSERT_EQ(t.playbackPreviousTransitions.count(QStringLiteral("2")), 1u);
    const auto& perPlayback = t.playbackPreviousTransitions.at(QStringLiteral("2"));
    EXPECT_EQ(perPlayback.previousCue.number, QStringLiteral("3.0"));
    EXPECT_DOUBLE_EQ(perPlayback.previousDuration(), 2.0);
    // The latest elapsed cue moved from playback 1 (started at 1 s) to 2.
    ASSERT_TRUE(t.latestElapsedPreviousTransition);
    EXPECT_EQ(t.latestElapsedPreviousTransition->previousCue.playback, QStringLiteral("1"));
    EXPECT_EQ(t.latestElapsedPreviousTransition->transitionedAt, at(3000ms));

    // Stopped with the same number: a new start in the cue list, out of the
    // elapsed list, and its transition goes.
    t.process(table({{"1", 5, State::running}, {"2", 4, State::stopped}}), defaultObserved, at(4000ms));
    EXPECT_EQ(of(t.cues, "2").received, at(4000ms));
    EXPECT_EQ(playbacks(t.elapsedCues), std::vector<QString>{"1"});
    EXPECT_EQ(t.playbackPreviousTransitions.count(QStringLiteral("2")), 0u);
    // Nothing new among the elapsed cues: the latest is the first, and the
    // last transition stays.
    EXPECT_EQ(t.latestElapsedCue->playback, QStringLiteral("1"));
    EXPECT_EQ(t.latestElapsedPreviousTransition->transitionedAt, at(3000ms));
}

TEST(HudsonCueTracking, UnobservedStatesStayOutOfTheCueListButCountForElapsed) {
    HudsonCueTracking t;
    t.process(table({{"2", 1, State::completed}, {"3", 7, State::loaded}, {"10", 1, State::completed}}), defaultObserved,
              at(0ms));
    // Loaded is not observed; "10" sorts before "2".
    EXPECT_EQ(playbacks(t.cues), (std::vector<QString>{"10", "2"}));
    EXPECT_FALSE(HudsonCueTracking::cueFor(t.cues, t.latestCue, QStringLiteral("3")));
    EXPECT_EQ(playbacks(t.elapsedCues), (std::vector<QString>{"10", "2"}));

    // Only the running state observed: completed cues still time the elapsed widgets.
    HudsonCueTracking runningOnly;
    runningOnly.process(table({{"1", 1, State::completed}, {"2", 2, State::running}}), {State::running}, at(0ms));
    EXPECT_EQ(playbacks(runningOnly.cues), std::vector<QString>{"2"});
    EXPECT_EQ(playbacks(runningOnly.elapsedCues), (std::vector<QString>{"2", "1"}));
}

TEST(HudsonCueTracking, ALabelChangeIsNoNewCueAndAnEmptyTableKeepsTheLatest) {
    HudsonCueTracking t;
    t.process(table({}), defaultObserved, at(0ms));
    EXPECT_TRUE(t.cues.empty());
    EXPECT_FALSE(t.latestCue);
    EXPECT_FALSE(t.latestElapsedCue);

    t.process(table({{"1", 1, State::running}, {"2", 2, State::running}}), defaultObserved, at(100ms));
    t.process(table({{"1", 1, State::running}, {"2", 3, State::running}}), defaultObserved, at(200ms));
    ASSERT_EQ(t.latestCue->playback, QStringLiteral("2"));
    auto relabelled = table({{"1", 1, State::running}, {"2", 3, State::running}});
    relabelled.playbacks[1].second.label = QStringLiteral("New label");
    t.process(relabelled, defaultObserved, at(300ms));
    // Nothing new or changed: the first cue, the label reaches the list, the start stays.
    EXPECT_EQ(t.latestCue->playback, QStringLiteral("1"));
    EXPECT_EQ(of(t.cues, "2").label, QStringLiteral("New label"));
    EXPECT_EQ(of(t.cues, "2").received, at(200ms));

    // Nothing observed any more: the lists empty, the latest cues stay.
    t.process(table({{"1", 1, State::loaded}}), defaultObserved, at(400ms));
    EXPECT_TRUE(t.cues.empty());
    EXPECT_TRUE(t.elapsedCues.empty());
    EXPECT_EQ(t.latestCue->playback, QStringLiteral("1"));
    EXPECT_TRUE(t.latestElapsedCue);
    EXPECT_TRUE(t.playbackPreviousTransitions.empty());
}

TEST(HudsonCueTracking, HistoriesTellEachElapsedWidgetItsPreviousCue) {
    HudsonCueTracking t;
    t.process(table({{"1", 1, State::running}}), defaultObserved, at(1000ms));
    t.process(table({{"1", 2, State::completed}}), defaultObserved, at(13500ms));
    const auto histories = t.elapsedHistories();
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0].first, QStringLiteral("1"));
    EXPECT_EQ(histories[0].second, (HudsonElapsedHistory{at(13500ms), QStringLiteral("1"), 12.5, QStringLiteral("1")}));
    EXPECT_FALSE(histories[1].first);
    EXPECT_EQ(histories[1].second.previousTime, 12.5);

    // A playback never heard from gets nothing; every playback gets the latest.
    EXPECT_FALSE(HudsonCueTracking::cueFor(t.elapsedCues, t.latestElapsedCue, QStringLiteral("1 ")));
    EXPECT_EQ(HudsonCueTracking::cueFor(t.elapsedCues, t.latestElapsedCue, std::nullopt)->number, QStringLiteral("2.0"));
}

} // namespace
} // namespace kestrin
