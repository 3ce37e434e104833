// The cue model of one workspace: values merges and their state changes,
// children merges, the playhead with the cue before it, the latest cue of
// each type (starts before the type is known included) and the snapshots
// handed to the widgets.
#include "families/qlab/model/QLabCue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using Clock = QLabCueState::Clock;

QLabReplyCue reply(const QUuid& id, std::vector<QLabReplyCue> children = {}) {
    QLabReplyCue r;
    r.id = id;
    if (!children.empty()) r.cues = std::move(children);
    return r;
}

QLabReplyCue values(const QUuid& id, QLabCueType type, bool running = false) {
    QLabReplyCue r = reply(id);
    r.type = type;
    r.name = QStringLiteral("Two\nwords");
    r.duration = 3;
    r.isRunning = running;
    r.isPaused = false;
    r.ratioPreWaitElapsed = 1;
    r.ratioDurationElapsed = running ? 0.5 : 0;
    r.ratioPostWaitElapsed = 0;
    return r;
}

struct Told : QLabCueListOwner {
    int latest = 0;
    int playheads = 0;
    QLabLatestCues lastLatest;
    std::optional<QLabActiveCue> playhead, previous;
    void notifyLatestCues(const QLabLatestCues& l, const QString&, const QUuid&) override {
        ++latest;
        lastLatest = l;
    }
    void notifyPlayhead(const std::optional<QLabActiveCue>& p, const std::optional<QLabActiveCue>& b, const QString&,
                        const QUuid&) override {
        ++playheads;
        playhead = p;
        previous = b;
    }
};

class QLabCueModelTest : public ::testing::Test {
protected:
    QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), inner = QUuid::createUuid();
    QLabCueList list{reply(QUuid::createUuid(), {reply(a), reply(b, {reply(inner)}), reply(c)})};
    Told told;
    void SetUp() override { list.setOwner(&told); }
};

TEST_F(QLabCueModelTest, ValuesChangeStateAndPropertiesAsReported) {
    QLabCue* cue = list.findCue(a);
    ASSERT_TRUE(cue);
    auto first = cue->update(values(a, QLabCueType::audio));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->activeStateChanged) << "first seen stopped";
    EXPECT_TRUE(first->propertiesChanged);
    auto running = cue->update(values(a, QLabCueType::audio, true));
    EXPECT_TRUE(running->activeStateChanged);
    EXPECT_FALSE(running->propertiesChanged);
    EXPECT_TRUE(cue->update(values(a, QLabCueType::audio))->activeStateChanged) << "running to stopped";
    auto noState = values(a, QLabCueType::audio);
    noState.isRunning.reset();
    noState.notes = QStringLiteral("new");
    const auto kept = cue->update(noState);
    EXPECT_FALSE(kept->activeStateChanged);
    EXPECT_TRUE(kept->propertiesChanged);
    EXPECT_EQ(cue->state->kind, QLabCueState::Case::stopped);
    EXPECT_FALSE(cue->update(values(b, QLabCueType::audio))) << "another cue's reply";

    const auto snapshot = activeCue(*cue);
    EXPECT_EQ(snapshot.name, QStringLiteral("Two words"));
    EXPECT_EQ(snapshot.preWait, -1.0);
    EXPECT_EQ(snapshot.duration, 3.0);
    EXPECT_TRUE(snapshot.isBroken) << "never reported";
    EXPECT_EQ(activeCue(*cue, QLabCueState::playhead()).state.kind, QLabCueState::Case::playhead);
}

// The debug description shows a state with its payload; a cue whose values
// never came shows "-" for every property.
TEST_F(QLabCueModelTest, TheDescriptionShowsTheStateWithItsPayload) {
    QLabCue* cue = list.findCue(a);
    ASSERT_TRUE(cue);
    const auto empty = cue->description();
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 15) << empty;
    EXPECT_NE(empty.find("\nComplete: false\n"), std::string::npos) << empty;
    EXPECT_NE(empty.find("\nState: -\n"), std::string::npos) << empty;
    EXPECT_NE(empty.find("\nChildren: -\n"), std::string::npos) << empty;

    cue->update(values(a, QLabCueType::audio, true));
    const auto running = cue->description();
    EXPECT_NE(running.find("\nState: running(1, 0.5, 0, "), std::string::npos) << running;
    EXPECT_NE(running.find("\nType: audio\n"), std::string::npos) << "the kind by its case name: " << running;
    cue->update(values(a, QLabCueType::audio));
    EXPECT_NE(cue->description().find("\nState: stopped\n"), std::string::npos) << cue->description();
}

TEST_F(QLabCueModelTest, ChildrenMergeKeepsKnownCuesAndTracksIds) {
    QLabCue* group = list.findCue(b);
    ASSERT_TRUE(group);
    group->findCue(inner)->update(values(inner, QLabCueType::fade));
    EXPECT_FALSE(group->applyChildren({reply(inner)})) << "the same children";
    EXPECT_EQ(group->findCue(inner)->type, QLabCueType::fade) << "a known child was replaced";
    const auto added = QUuid::createUuid();
    EXPECT_TRUE(group->applyChildren({reply(added)}));
    EXPECT_FALSE(list.findCue(inner));
    list.rebuildChildCueIds();
    EXPECT_TRUE(list.childCueIds().count(added));
    EXPECT_FALSE(list.childCueIds().count(inner));
    EXPECT_FALSE(list.findCue(list.id())) << "the list's own id never matches";
}

TEST_F(QLabCueModelTest, ThePlayheadKeepsTheCueBeforeIt) {
    struct Step {
        std::optional<QUuid> to;
        bool changed;
        std::optional<QUuid> current, previous;
    };
    const std::vector<Step> steps{
        {a, true, a, std::nullopt},       {b, true, b, a},           {a, true, a, b},
        {a, false, a, b},                 {std::nullopt, true, std::nullopt, a},
        {c, true, c, std::nullopt},       {QUuid::createUuid(), true, std::nullopt, c},
        {std::nullopt, false, std::nullopt, c},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto [changed, wanted] = list.setPlaybackPosition(steps[i].to);
        EXPECT_EQ(changed, steps[i].changed) << "step " << i;
        const auto id = [](const std::optional<QLabActiveCue>& cue) {
            return cue ? std::optional<QUuid>(cue->id) : std::nullopt;
        };
        EXPECT_EQ(id(list.playbackPosition()), steps[i].current) << "step " << i;
        EXPECT_EQ(id(list.previousPlaybackPosition()), steps[i].previous) << "step " << i;
        if (changed && steps[i].current) {
            EXPECT_EQ(wanted, steps[i].current) << "an incomplete cue's values are wanted";
        }
    }
}

// New values of a cue at a playback position are told once for each
// position they change; values that change nothing shown are not told.
TEST_F(QLabCueModelTest, ARefreshTellsEachPositionItChanges) {
    list.setPlaybackPosition(a);
    list.setPlaybackPosition(b);
    ASSERT_EQ(list.previousPlaybackPosition()->id, a);
    int before = told.playheads;
    list.refreshCue(*list.findCue(c)); // at neither position
    EXPECT_EQ(told.playheads, before);
    list.findCue(a)->update(values(a, QLabCueType::audio));
    list.refreshCue(*list.findCue(a));
    EXPECT_EQ(told.playheads, before + 1);
    EXPECT_EQ(told.previous->name, QStringLiteral("Two words"));
    list.refreshCue(*list.findCue(a)); // the same values again
    EXPECT_EQ(told.playheads, before + 1);
    before = told.playheads;
    list.findCue(b)->update(values(b, QLabCueType::audio));
    list.refreshCue(*list.findCue(b));
    EXPECT_EQ(told.playheads, before + 1);
    EXPECT_EQ(told.playhead->name, QStringLiteral("Two words"));
}

TEST_F(QLabCueModelTest, LatestCuesFollowStartsInTheOrderTheyHappened) {
    const auto t0 = Clock::now();
    for (const auto& id : {a, c}) list.findCue(id)->update(values(id, QLabCueType::audio));
    // b starts before its type is known: its values are asked for.
    EXPECT_EQ(list.cueStarted(b, t0), b);
    EXPECT_EQ(list.cueStarted(a, t0 + std::chrono::seconds(1)), std::nullopt);
    EXPECT_EQ(list.cueTypesLatestCue().at(QLabCueType::audio)->id, a);
    EXPECT_EQ(list.cueStarted(c, t0 + std::chrono::seconds(2)), std::nullopt);
    EXPECT_EQ(list.cueTypesLatestCue().at(QLabCueType::audio)->id, c);
    // b's values arrive: its start was older than c's, so c stays.
    QLabCue* late = list.findCue(b);
    late->update(values(b, QLabCueType::audio));
    list.refreshCue(*late);
    EXPECT_EQ(list.cueTypesLatestCue().at(QLabCueType::audio)->id, c);
    // For a type with no latest cue yet, an awaited start becomes it with its start time.
    const auto d = QUuid::createUuid();
    list.applyCues({reply(a), reply(b, {reply(inner)}), reply(c), reply(d)});
    EXPECT_EQ(list.cueStarted(d, t0 + std::chrono::seconds(3)), d);
    list.findCue(d)->update(values(d, QLabCueType::video));
    list.refreshCue(*list.findCue(d));
    const auto video = list.cueTypesLatestCue().at(QLabCueType::video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->state, QLabCueState::latest(t0 + std::chrono::seconds(3)));
    EXPECT_GE(told.latest, 3);
}

TEST_F(QLabCueModelTest, ListValuesRenameAndMoveThePlayhead) {
    auto listValues = reply(list.id());
    listValues.name = QStringLiteral("Renamed");
    listValues.playbackPosition = a;
    const int before = told.playheads;
    EXPECT_EQ(list.update(listValues), a);
    EXPECT_EQ(list.name(), QStringLiteral("Renamed"));
    EXPECT_EQ(told.playheads, before + 1);
    // A nameless reply names the list "" and tells both facts again.
    auto nameless = reply(list.id());
    nameless.playbackPosition = a;
    const int latestBefore = told.latest;
    list.update(nameless);
    EXPECT_EQ(list.name(), QString());
    EXPECT_EQ(told.latest, latestBefore + 1);
    EXPECT_EQ(told.playheads, before + 2);
}

} // namespace
} // namespace kestrin
