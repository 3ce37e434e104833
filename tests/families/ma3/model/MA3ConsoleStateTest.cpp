// What a grandMA3 console's messages do to the kept state: which feeds each
// causes, the cue transitions, the masters, the refresh, and the refusals of
// messages that must change nothing.
#include "families/ma3/model/MA3ConsoleState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using S = MA3ConsoleState;
using V = MA3Version;

// The OSC type chosen here matters as much as the value: as third argument of a fader message,
// i(10) is a knob step of 10, while f(10) would be a fader position.
OSCArgument s(std::string text) { return OSCArgument(std::move(text)); }
OSCArgument i(std::int32_t value) { return OSCArgument(value); }
OSCArgument f(float value) { return OSCArgument(value); }

// A console state fed messages at times 10 s apart.
struct Console {
    S state;
    // Both helpers advance the time before they call receive, so the first message arrives at 10 s
    // and the second at 20 s. The 10.0 expected as previousTime in the tests is that gap.
    S::Time now{};
    // With this version sequences live at 14.14.pool.6.number; a test that changes it changes what
    // the same address means.
    V version = V::v221_X;

    // For messages that must be accepted. A refusal is recorded as a failure and an empty list
    // comes back, so a following only<T>(...).at(0) throws and ends the test instead of reading
    // past the end.
    std::vector<S::Feed> send(const char* address, std::vector<OSCArgument> arguments) {
        now += 10s;
        auto result = state.receive(address, arguments, version, now);
        if (const auto* refusal = std::get_if<S::Refusal>(&result)) {
            ADD_FAILURE() << address << " refused: " << refusal->reason;
            return {};
        }
        return std::get<std::vector<S::Feed>>(result);
    }
    // Gives the reason, or an empty text when the message was not refused. An empty text therefore
    // covers accepted and ignored messages alike, and the feeds are dropped, so a change has to be
    // checked through the state.
    std::string refusal(const std::string& address, std::vector<OSCArgument> arguments) {
        now += 10s;
        auto result = state.receive(address, arguments, version, now);
        const auto* refused = std::get_if<S::Refusal>(&result);
        return refused ? refused->reason : std::string();
    }
};

// Picks the feeds of one type, in their original order, so that a test can count them without
// depending on the other types mixed in between.
template <class T>
std::vector<T> only(const std::vector<S::Feed>& feeds) {
    std::vector<T> out;
    for (const auto& feed : feeds)
        if (const auto* t = std::get_if<T>(&feed)) out.push_back(*t);
    return out;
}

TEST(MA3ConsoleState, ACueStartFeedsCueAndElapsedWidgetsAndARepeatOnlyTheElapsed) {
    Console console;
    auto feeds = console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 One")});
    // The order is part of the expectation: the cue feed is read from index 0 and the elapsed feed
    // from index 1.
    ASSERT_EQ(feeds.size(), 2u);
    const auto cue = std::get<S::CueFeed>(feeds[0]);
    EXPECT_EQ(cue.dataPool, 1);
    EXPECT_EQ(cue.sequence, 3);
    EXPECT_TRUE(cue.newest.inConnection && cue.newest.inPool);
    EXPECT_EQ(cue.state->cueInfo, QStringLiteral("S;1 One"));
    EXPECT_TRUE(std::get<S::ElapsedFeed>(feeds[1]).cue.isStart);

    // Unchanged state: no cue feed, but a new start with a transition.
    feeds = console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 One")});
    EXPECT_TRUE(only<S::CueFeed>(feeds).empty());
    ASSERT_EQ(only<S::ElapsedFeed>(feeds).size(), 1u);
    // The second start is not lost although it fed no cue: the refresh hands out a transition for
    // it.
    const auto restores = only<S::RestoreFeed>(console.state.refresh());
    ASSERT_EQ(restores.size(), 1u);
    ASSERT_TRUE(restores[0].sequenceTransition);
    // The starts came at 10 s and 20 s, so the previous cue lasted 10.0 s.
    EXPECT_EQ(restores[0].stateFor(WidgetMA3CueData{}).previousTime, 10.0);

    // The same address is no sequence with the newest version: ignored.
    console.version = V::v250_X;
    // The newest version has its sequences under 7 instead of 6, so this address parses to no
    // object. The result is an empty feed list and not a refusal, and the kept cue info stays
    // "One".
    EXPECT_TRUE(console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 Two")}).empty());
    EXPECT_EQ(only<S::CueFeed>(console.state.refresh()).at(0).state->cueInfo, QStringLiteral("S;1 One"));
    EXPECT_TRUE(console.refusal("14.14.1.7.3", {s("Go+"), i(1), s("S;2 Two")}).empty());
}

TEST(MA3ConsoleState, OffClosesTheRunningCueOnce) {
    Console console;
    console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 One")});
    // The key function is matched whatever its letter case, and key status 0 is enough for an off,
    // whereas a start needs the key down.
    auto feeds = console.send("14.14.1.6.3", {s("oFf"), i(0)});
    const auto cues = only<S::CueFeed>(feeds);
    ASSERT_EQ(cues.size(), 1u);
    // The cue feed of an off carries no state, which tells a widget that the sequence has no
    // running cue.
    EXPECT_FALSE(cues[0].state);
    const auto elapsed = only<S::ElapsedFeed>(feeds);
    ASSERT_EQ(elapsed.size(), 1u);
    EXPECT_FALSE(elapsed[0].cue.isStart);
    // The cue started at 10 s and was closed at 20 s, so its 10.0 s survive as the previous time
    // while no start is left to count from.
    const auto restore = only<S::RestoreFeed>(console.state.refresh()).at(0);
    EXPECT_EQ(restore.stateFor(WidgetMA3CueData{}).previousTime, 10.0);
    EXPECT_FALSE(restore.start);
    // A second off changes no sequence but is another cue event.
    feeds = console.send("14.14.1.6.3", {s("OFF"), i(1)});
    EXPECT_TRUE(only<S::CueFeed>(feeds).empty());
    EXPECT_EQ(only<S::ElapsedFeed>(feeds).size(), 1u);
}

TEST(MA3ConsoleState, FaderAndKnobMoveTheSequenceMaster) {
    Console console;
    auto feeds = console.send("14.14.1.6.3", {s("FaderMaster"), i(3), f(55.5f)});
    EXPECT_EQ(only<S::CueFeed>(feeds).at(0).state->values.at(MA3SelectedMaster::master), 55.5);
    // Source 0 with an integer is a knob step relative to the kept value, so 55.5 + 10 gives 65.5.
    // The knob position holds the step itself. Moving a master is no cue event, hence no elapsed
    // feed.
    feeds = console.send("14.14.1.6.3", {s("FaderMaster"), i(0), i(10)});
    const auto state = only<S::CueFeed>(feeds).at(0).state;
    EXPECT_EQ(state->values.at(MA3SelectedMaster::master), 65.5);
    EXPECT_EQ(state->rotaryKnobPosition, 10);
    EXPECT_TRUE(only<S::ElapsedFeed>(feeds).empty());
}

TEST(MA3ConsoleState, MastersAreKeptByPoolAndAddress) {
    Console console;
    // The third number, 2, selects the grand masters and 13 is the sound-out one. Such an address
    // names no data pool, so the kept master has none.
    auto feeds = console.send("14.13.2.13", {s("FaderMaster"), i(3), f(80.0f)});
    auto master = only<S::MasterFeed>(feeds).at(0);
    EXPECT_EQ(master.address, (MA3MasterAddress{MA3MasterType::grand, MA3GrandMaster::soundOut, std::nullopt}));
    EXPECT_FALSE(master.master.dataPoolNumber);
    EXPECT_EQ(master.master.value, 80.0);
    // The same again changes nothing.
    EXPECT_TRUE(console.send("14.13.2.13", {s("FaderMaster"), i(3), f(80.0f)}).empty());

    // World masters sit below a data pool: in 14.14.2.1.4 the 2 is the pool and 4 the world's
    // number, which becomes part of the master's address.
    master = only<S::MasterFeed>(console.send("14.14.2.1.4", {s("FaderMaster"), i(3), f(20.0f)})).at(0);
    EXPECT_EQ(master.address, (MA3MasterAddress{MA3MasterType::grand, MA3GrandMaster::world, 4}));
    EXPECT_EQ(master.master.dataPoolNumber, 2);

    // Here the address gives just the user environment, 2; which master is meant comes from the
    // fader name in the arguments. The last number, 3, does not enter the master's address.
    master = only<S::MasterFeed>(console.send("14.19.1.1.2.3", {s("FaderSolo"), i(3), f(40.0f)})).at(0);
    EXPECT_EQ(master.address, (MA3MasterAddress{MA3MasterType::grand, MA3GrandMaster::solo, 2}));
    master = only<S::MasterFeed>(console.send("14.13.3.16", {s("FaderMaster"), i(3), f(40.0f)})).at(0);
    EXPECT_EQ(master.address.subtype, MA3MasterSubtype(MA3SpeedMaster::bpm));

    const auto refreshed = only<S::MasterFeed>(console.state.refresh());
    // Four different addresses were reported. The repeated sound-out message updated its entry and
    // did not add a fifth.
    EXPECT_EQ(refreshed.size(), 4u);
}

// Beyond a bound a message is refused; naming no object, or no master of
// its kind, it is ignored. Either way nothing changes.
TEST(MA3ConsoleState, UntrustedMessagesAreRefusedOrIgnoredAndChangeNothing) {
    Console console;
    console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 One")});
    const std::string huge(100 * 1024, 'x');
    struct Case {
        std::string address;
        std::vector<OSCArgument> arguments;
        bool refused;
    };
    // The same huge text is refused for a real sequence but ignored at 99.99.2, because an address
    // that names no object ends the matter first. The 20-digit number does not fit in 64 bits and
    // so names nothing. Grand master 10 and speed master 17 do not exist, and a user environment
    // message needs a fader value and a fader name that stands for a master.
    const std::vector<Case> cases{
        {"14.14.1.6.3", {s("Go+"), i(1), s(huge)}, true},
        {"14.14.1.6.99999999999999999999", {s("Go"), i(1), s("x")}, false},
        {"99.99.1", {s("Go"), i(1)}, false},
        {"99.99.2", {s("Go"), i(1), s(huge)}, false},
        {"14.13.2.10", {s("FaderMaster"), i(3), f(80.0f)}, false},
        {"14.13.3.17", {s("FaderMaster"), i(3), f(80.0f)}, false},
        {"14.19.1.1.2.1", {s("FaderSolo"), i(3)}, false},
        {"14.19.1.1.2.1", {s("FaderMaster"), i(3), f(1.0f)}, false},
    };
    // Counting the feeds of a refresh before and after shows that no case added or removed a kept
    // object; the cue info is then checked separately.
    const auto before = console.state.refresh().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(!console.refusal(c.address, c.arguments).empty(), c.refused);
    }
    // A message that parsed is the most recent one even when it changed nothing.
    EXPECT_EQ(console.state.mostRecentMessage(), (MA3Message{MA3Message::GrandMasterUserEnv{2}}));
    const auto after = console.state.refresh();
    EXPECT_EQ(after.size(), before);
    EXPECT_EQ(only<S::CueFeed>(after).at(0).state->cueInfo, QStringLiteral("S;1 One"));
}

// Arguments of no shape are no refusal: they give a sequence with its two
// numbers, or a master with its address, stored and merged like any other.
TEST(MA3ConsoleState, ArgumentsOfNoShapeAreStoredAndMerged) {
    Console console;
    console.send("14.14.1.6.3", {s("Go+"), i(1), s("S;1 One")});
    // A field that is absent from the new message does not clear the kept one, so merging an empty
    // message has no effect.
    EXPECT_TRUE(console.send("14.14.1.6.3", {}).empty()) << "merged into the kept state, which stays";

    // Four arguments with a text as the third fit no shape. The sequence is new, though, so it is
    // stored with its pool and number and still gives a cue feed.
    const auto fresh = only<S::CueFeed>(console.send("14.14.1.6.4", {s("Go"), i(1), s("a"), s("b")}));
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_TRUE(fresh[0].state);
    EXPECT_EQ(fresh[0].state->number, 4);
    EXPECT_FALSE(fresh[0].state->keyFunction || fresh[0].state->cueInfo);
    EXPECT_TRUE(console.send("14.14.1.6.4", {i(1)}).empty()) << "the same again changes nothing";
    EXPECT_EQ(console.state.sequenceCount(), 2u);

    // A fader message whose value is a text keeps neither value nor function name, but the address
    // itself is known, so the master is stored and fed.
    const auto master = only<S::MasterFeed>(console.send("14.13.2.1", {s("FaderMaster"), i(3), s("text")}));
    ASSERT_EQ(master.size(), 1u);
    EXPECT_FALSE(master[0].master.value || master[0].master.faderFunction);
    EXPECT_TRUE(console.send("14.13.2.1", {}).empty());
    EXPECT_EQ(only<S::CueFeed>(console.state.refresh()).at(0).state->cueInfo, QStringLiteral("S;1 One"));
}

TEST(MA3ConsoleState, AFloodOfSequencesStopsAtTheBound) {
    Console console;
    // The loop runs up to and including the maximum, so the last accepted sequence fills the state
    // exactly. The assertion stops at the first refusal and names the number it came at.
    for (std::size_t n = 1; n <= S::maximumSequences; ++n) {
        const auto address = "14.14.1.6." + std::to_string(n);
        ASSERT_TRUE(console.refusal(address, {s("Go"), i(0)}).empty()) << n;
    }
    // Sequence 1 of pool 2 would be one more than the maximum: the bound counts the sequences of
    // all pools together.
    EXPECT_FALSE(console.refusal("14.14.2.6.1", {s("Go"), i(0)}).empty());
    // Known sequences still update.
    EXPECT_TRUE(console.refusal("14.14.1.6.1", {s("Go"), i(1), s("S;1 One")}).empty());
    EXPECT_EQ(console.state.sequenceCount(), S::maximumSequences);
}

// Every sequence and master reported with the longest texts a message may
// carry: the texts kept stop at their bound, well before the counts do, and
// the console's own short reports still go through.
TEST(MA3ConsoleState, AFloodOfLongTextsStopsAtTheTextBound) {
    Console console;
    // Exactly at the limit for a single text, so it is the sum of the kept texts that brings the
    // refusals here.
    const std::string longText(S::maximumTextBytes, 'x');
    std::size_t refused = 0;
    for (std::size_t n = 1; n <= S::maximumSequences; ++n) {
        const auto address = "14.14.1.6." + std::to_string(n);
        // Each message brings the long text twice, as key function and as cue info, which uses up
        // the shared text budget fast.
        if (!console.refusal(address, {s(longText), i(1), s(longText)}).empty()) ++refused;
    }
    for (std::size_t n = 1; n <= S::maximumMasters; ++n) {
        const auto address = "14.19.1.1.2." + std::to_string(n);
        if (!console.refusal(address, {s(longText), i(3), f(1.0f)}).empty()) ++refused;
    }
    EXPECT_GT(refused, 0u);
    // The sequence count is still below its own maximum, so the refusals cannot come from that
    // bound.
    EXPECT_LT(console.state.sequenceCount(), S::maximumSequences);
    EXPECT_LE(console.state.keptTextBytes(), S::maximumKeptTextBytes);
    // A kept sequence takes a shorter text, and gives room back.
    EXPECT_TRUE(console.refusal("14.14.1.6.1", {s("Go"), i(1), s("S;1 One")}).empty());
    const auto after = console.state.refresh();
    ASSERT_FALSE(only<S::CueFeed>(after).empty());
    EXPECT_EQ(only<S::CueFeed>(after).front().state->cueInfo, QStringLiteral("S;1 One"));
    // A new sequence is accepted again: the count has room, and the message before replaced two
    // long texts of sequence 1 with "Go" and "S;1 One".
    EXPECT_TRUE(console.refusal("14.14.2.6.1", {s("Go"), i(1), s("T;1 Two")}).empty());
}

TEST(MA3ConsoleState, ARefreshTellsWhichSequenceIsNewest) {
    Console console;
    console.send("14.14.1.6.1", {s("Go"), i(1), s("A;1 a")});
    console.send("14.14.1.6.2", {s("Go"), i(1), s("A;2 b")});
    // The three messages arrive at 10, 20 and 30 s, so pool 2 holds the newest sequence of the
    // connection, while sequence 2 is the newest within pool 1.
    console.send("14.14.2.6.1", {s("Go"), i(1), s("B;1 c")});
    const auto feeds = console.state.refresh();
    for (const auto& cue : only<S::CueFeed>(feeds)) {
        SCOPED_TRACE(std::to_string(cue.dataPool) + "." + std::to_string(cue.sequence));
        EXPECT_EQ(cue.newest.inConnection, cue.dataPool == 2);
        // Sequence 1 of pool 2 is alone in its pool and therefore the newest there as well;
        // sequence 1 of pool 1 is newest in neither sense.
        EXPECT_EQ(cue.newest.inPool, cue.sequence == 2 || cue.dataPool == 2);
    }
    // The pool's transition goes to the pool-wide observer only.
    for (const auto& restore : only<S::RestoreFeed>(feeds)) {
        if (restore.dataPool == 1 && restore.sequence == 2) {
            WidgetMA3CueData poolWide{WidgetMA3ObserveDataPools::pool, 1, WidgetMA3ObserveSequences::all, 0, {}};
            const auto state = restore.stateFor(poolWide);
            // Seen across pool 1, sequence 2 started at 20 s after sequence 1 had started at 10 s,
            // so the change from one to the other took 10.0 s and names sequence 1 as the
            // previous.
            EXPECT_EQ(state.previousTime, 10.0);
            EXPECT_EQ(state.previousSequenceNumber, 1);
        }
    }
}

} // namespace
} // namespace kestrin
