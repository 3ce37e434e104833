// The grandMA2 network form and show-control processing: the datagram
// check, the cue and executor read from the data bytes, and the cue state
// (current, elapsed and previous cue per executor, the newest) as messages
// arrive.
#include "families/ma2/model/MA2Messages.h"

#include "families/ma2/model/MA2ConsoleSender.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using test::MA2ConsoleSender;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

MIDIShowControl message(MSCCommand command, Bytes data, std::uint8_t device = 1, std::uint8_t format = 0x01) {
    MIDIShowControl m;
    m.deviceId = device;
    m.commandFormat = format;
    m.command = command;
    if (!data.empty()) m.data = std::move(data);
    return m;
}

TEST(MA2Packet, TheHeaderAndItsLengthAreChecked) {
    const auto go = MA2ConsoleSender::showControl(1, 1, 1, MA2ConsoleSender::text("3"));
    struct Case {
        const char* what;
        std::string datagram;
        std::optional<MA2MSCValidationError> error;
        bool message;
    };
    std::string wrongId = MA2ConsoleSender::datagram(go);
    wrongId[3] = 'X';
    const std::string twelve = MA2ConsoleSender::datagram({}).substr(0, 12);
    std::string bigEndian = MA2ConsoleSender::datagram(go);
    std::swap(bigEndian[8], bigEndian[11]);
    std::swap(bigEndian[9], bigEndian[10]);
    const Case cases[] = {
        {"a GO", MA2ConsoleSender::datagram(go), std::nullopt, true},
        {"a header alone", twelve, MA2MSCValidationError::lengthOutOfRange, false},
        {"nothing", std::string(), MA2MSCValidationError::lengthOutOfRange, false},
        {"13 bytes, length 13", MA2ConsoleSender::datagram({0xF0}), std::nullopt, false},
        {"another identifier", wrongId, MA2MSCValidationError::invalidPacketIdentifier, false},
        {"length of the message only", MA2ConsoleSender::datagram(go, long(go.size())),
         MA2MSCValidationError::invalidLength, false},
        {"length big-endian", bigEndian, MA2MSCValidationError::invalidLength, false},
        {"a GO without a data byte", MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 1, 1)), std::nullopt,
         false},
        {"unknown command format", MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 0x0F, 1)),
         std::nullopt, false},
        {"truncated message (no F7)", MA2ConsoleSender::datagram({0xF0, 0x7F, 1, 2, 1, 1, 0x33}), std::nullopt,
         false},
        {"oversized message",
         MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 1, 1, Bytes(400, 0x31))), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = parseMSCPacket(bytesOf(c.datagram));
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<MA2MSCValidationError>(result));
            EXPECT_EQ(std::get<MA2MSCValidationError>(result), *c.error);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::optional<MIDIShowControl>>(result));
        EXPECT_EQ(std::get<std::optional<MIDIShowControl>>(result).has_value(), c.message);
    }
}

TEST(MA2Packet, CueNumberExecutorAndTimeAreReadFromTheData) {
    const Bytes time{0x00, 0x00, 0x05, 0x0C, 0x00};
    struct Case {
        const char* what;
        MSCCommand command;
        Bytes data;
        std::optional<QString> number; // none: ignored
        std::optional<MA2Executor> executor = std::nullopt;
    };
    Bytes timed = time;
    timed.push_back('7');
    const Case cases[] = {
        {"cue alone", MSCCommand::go, MA2ConsoleSender::text("3"), QStringLiteral("3")},
        {"executor 5 on page 1", MSCCommand::go, MA2ConsoleSender::cueOn("3", "5.1"), QStringLiteral("3"),
         MA2Executor{1, 5}},
        {"executor and page split at zero bytes", MSCCommand::go, {'3', 0, '5', 0, '1'}, QStringLiteral("3"),
         MA2Executor{1, 5}},
        {"one number only", MSCCommand::go, MA2ConsoleSender::cueOn("3", "5"), std::nullopt},
        {"a letter in the executor", MSCCommand::go, MA2ConsoleSender::cueOn("3", "x.1"), std::nullopt},
        {"a letter after the dot does not fall back to zero bytes", MSCCommand::go, {'3', 0, '5', '.', 'x', 0, '1'},
         std::nullopt},
        {"signed numbers", MSCCommand::go, MA2ConsoleSender::cueOn("3", "+5.-1"), QStringLiteral("3"),
         MA2Executor{-1, 5}},
        {"beyond 64 bits", MSCCommand::go, MA2ConsoleSender::cueOn("3", "9223372036854775808.1"), std::nullopt},
        {"a decimal cue", MSCCommand::go, MA2ConsoleSender::text("12.5"), QStringLiteral("12.5")},
        {"one trailing zero byte", MSCCommand::go, {'3', 0}, QStringLiteral("3")},
        {"two trailing zero bytes", MSCCommand::go, {'3', 0, 0}, std::nullopt},
        {"leading zero bytes", MSCCommand::stop, {0, 0, '4'}, QStringLiteral("4")},
        {"no cue", MSCCommand::go, {}, std::nullopt},
        {"a byte outside ASCII", MSCCommand::go, {'3', 0xC3}, std::nullopt},
        {"a timed go with a time only", MSCCommand::timedGo, time, std::nullopt},
        {"a timed go with a cue", MSCCommand::timedGo, timed, QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = readCueTarget(message(c.command, c.data));
        ASSERT_EQ(target.has_value(), c.number.has_value());
        if (!target) continue;
        EXPECT_EQ(target->number, *c.number);
        EXPECT_EQ(target->executor, c.executor);
        EXPECT_EQ(target->timedGo.has_value(), c.command == MSCCommand::timedGo);
    }
    const auto timedGo = readCueTarget(message(MSCCommand::timedGo, timed));
    ASSERT_TRUE(timedGo && timedGo->timedGo);
    EXPECT_EQ(timedGo->timedGo->s, 5);
    EXPECT_EQ(timedGo->timedGo->f, 12);
}

class MA2StateTest : public ::testing::Test {
protected:
    std::optional<MA2CueFeed> send(MSCCommand command, Bytes data, std::chrono::milliseconds at,
                                   std::uint8_t format = 0x01) {
        return state.receive(message(command, std::move(data), 1, format), wall + at, mono + at);
    }
    std::chrono::system_clock::time_point wall = std::chrono::system_clock::now();
    std::chrono::steady_clock::time_point mono = std::chrono::steady_clock::now();
    MA2ShowControlState state;
};

TEST_F(MA2StateTest, AGoSetsTheCurrentNewestAndElapsedCue) {
    const auto feed = send(MSCCommand::go, MA2ConsoleSender::text("3"), 0ms);
    ASSERT_TRUE(feed && feed->cue && feed->elapsedCue);
    EXPECT_FALSE(feed->executor);
    EXPECT_EQ(state.mainExecutorCue()->number, QStringLiteral("3"));
    EXPECT_EQ(*state.newestCue(), *state.mainExecutorCue());
    EXPECT_EQ(*state.newestElapsedCue(), *state.mainExecutorCue());
    EXPECT_FALSE(state.newestElapsedExecutor());
}

TEST_F(MA2StateTest, ARepeatedGoRestartsTheElapsedCueOnly) {
    const auto on = MA2ConsoleSender::cueOn("3", "5.1");
    send(MSCCommand::go, on, 0ms);
    const auto again = send(MSCCommand::go, on, 2500ms);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->cue) << "the current cue did not change";
    ASSERT_TRUE(again->elapsedCue);
    EXPECT_EQ(again->elapsedCue->since, mono + 2500ms);
    const MA2Executor executor{1, 5};
    const auto& transition = state.executorsPreviousTransition().at(executor);
    EXPECT_EQ(transition.transitionedAt, mono + 2500ms);
    EXPECT_DOUBLE_EQ(transition.previousDuration(), 2.5);
    EXPECT_EQ(transition.previousExecutor, executor);
    EXPECT_EQ(state.executorsCue().at(executor).since, mono) << "the current cue keeps its first arrival";
}

TEST_F(MA2StateTest, StopChangesTheCueButNotTheElapsedOne) {
    send(MSCCommand::go, MA2ConsoleSender::text("3"), 0ms);
    const auto stop = send(MSCCommand::stop, MA2ConsoleSender::text("3"), 1000ms);
    ASSERT_TRUE(stop && stop->cue);
    EXPECT_FALSE(stop->elapsedCue);
    EXPECT_EQ(state.mainExecutorCue()->command, MSCCommand::stop);
    EXPECT_EQ(state.mainExecutorCue()->since, mono);
    EXPECT_EQ(state.mainExecutorElapsedCue()->command, MSCCommand::go);
    EXPECT_FALSE(state.mainExecutorPreviousTransition());
    // The same stop again changes nothing: no feed.
    EXPECT_FALSE(send(MSCCommand::stop, MA2ConsoleSender::text("3"), 1500ms));
}

TEST_F(MA2StateTest, AGoAfterAGoOffKeepsTheTransitionFromBefore) {
    send(MSCCommand::go, MA2ConsoleSender::text("1"), 0ms);
    send(MSCCommand::goOff, MA2ConsoleSender::text("1"), 4000ms);
    ASSERT_TRUE(state.mainExecutorPreviousTransition());
    EXPECT_DOUBLE_EQ(state.mainExecutorPreviousTransition()->previousDuration(), 4.0);
    send(MSCCommand::go, MA2ConsoleSender::text("2"), 9000ms);
    EXPECT_DOUBLE_EQ(state.mainExecutorPreviousTransition()->previousDuration(), 4.0);
    EXPECT_DOUBLE_EQ(state.newestPreviousTransition()->previousDuration(), 4.0);
}

TEST_F(MA2StateTest, MessagesOutsideTheAcceptedFormatsAndCommandsChangeNothing) {
    EXPECT_FALSE(send(MSCCommand::go, MA2ConsoleSender::text("3"), 0ms, 0x10)) << "sound";
    EXPECT_FALSE(send(MSCCommand::set, MA2ConsoleSender::text("3"), 0ms));
    EXPECT_FALSE(state.newestCue());
    EXPECT_TRUE(send(MSCCommand::go, MA2ConsoleSender::text("3"), 0ms, 0x7F)) << "all types";
    EXPECT_TRUE(send(MSCCommand::go, MA2ConsoleSender::text("4"), 0ms, 0x02)) << "moving lights";
}

TEST_F(MA2StateTest, ARefreshPushesEveryTargetWithTheNewestFlags) {
    send(MSCCommand::go, MA2ConsoleSender::text("1"), 0ms);
    send(MSCCommand::go, MA2ConsoleSender::cueOn("7", "2.1"), 1000ms);
    send(MSCCommand::go, MA2ConsoleSender::cueOn("8", "3.1"), 3000ms);

    const auto states = state.elapsedStates();
    ASSERT_EQ(states.size(), 4u); // main, two executors, newest
    EXPECT_EQ(states.front().mode, WidgetMA2ObserveExecutors::master);
    EXPECT_FALSE(states.front().previousTime);
    const auto& newest = states.back();
    EXPECT_EQ(newest.mode, WidgetMA2ObserveExecutors::all);
    EXPECT_EQ(newest.lastExecutor, (MA2Executor{1, 3}));
    EXPECT_EQ(newest.lastCue, mono + 3000ms);
    EXPECT_DOUBLE_EQ(*newest.previousTime, 2.0);
    EXPECT_EQ(newest.previousExecutor, (MA2Executor{1, 2}));

    const auto feeds = state.cueFeeds();
    ASSERT_EQ(feeds.size(), 6u);
    int newestCues = 0, newestElapsed = 0;
    for (const auto& f : feeds) {
        if (f.cue && f.cueWidgets) ++newestCues;
        if (f.elapsedCue && f.elapsedWidgets) ++newestElapsed;
    }
    EXPECT_EQ(newestCues, 1) << "widgets following every executor get the newest cue only";
    EXPECT_EQ(newestElapsed, 1);
}

TEST_F(MA2StateTest, ExecutorsBeyondTheTableAreNotKept) {
    for (std::size_t i = 0; i < MA2ShowControlState::maximumExecutors; ++i)
        ASSERT_TRUE(send(MSCCommand::go, MA2ConsoleSender::cueOn("1", std::to_string(i) + ".1"), 0ms));
    bool refused = false;
    EXPECT_FALSE(state.receive(message(MSCCommand::go, MA2ConsoleSender::cueOn("1", "99999.1")), wall, mono, &refused));
    EXPECT_TRUE(refused);
    // A known executor still takes cues.
    EXPECT_TRUE(state.receive(message(MSCCommand::go, MA2ConsoleSender::cueOn("2", "0.1")), wall, mono, &refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(state.executorsCue().size(), MA2ShowControlState::maximumExecutors);
}

TEST(MA2Matching, PushesReachTheHandlersOfTheirExecutors) {
    using O = WidgetMA2ObserveExecutors;
    const std::optional<MA2Executor> main;
    const std::optional<MA2Executor> exec1page1 = MA2Executor{1, 1};
    struct Case {
        WidgetMA2CueData data;
        std::optional<MA2Executor> executor;
        bool flag;
        bool admitted;
    };
    const Case cases[] = {
        {{O::all, 1, 1}, main, true, true},
        {{O::all, 1, 1}, main, false, false},
        {{O::master, 1, 1}, main, false, true},
        {{O::master, 1, 1}, exec1page1, true, false},
        {{O::executorPage, 1, 1}, main, true, false},
        {{O::executorPage, 1, 1}, exec1page1, false, true},
        {{O::executorPage, 1, 1}, MA2Executor{2, 1}, true, false},
        {{O::executorPage, 1, 1}, MA2Executor{1, 2}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.data.admits(c.executor, c.flag), c.admitted)
            << int(c.data.observeExecutors) << " " << (c.executor ? c.executor->executor : -1);
    }
    EXPECT_TRUE((WidgetMA2CueData{O::executorPage, 1, 1}).follows(O::executorPage, exec1page1));
    EXPECT_FALSE((WidgetMA2CueData{O::executorPage, 1, 1}).follows(O::all, exec1page1));
    EXPECT_FALSE((WidgetMA2CueData{O::executorPage, 1, 1}).follows(O::executorPage, MA2Executor{1, 2}));
}

} // namespace
} // namespace kestrin
