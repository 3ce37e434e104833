// The console engine against a fake console on liblo: bootstrap and pacing,
// pushed changes and recalls, silence and return, the synchronisation check,
// hostile replies, and what an independent OSC reader makes of our queries.
#include "families/digico/model/DiGiCoConsoleEngine.h"
#include "models/network/transport/UDPServer.h"
#include "models/network/osc/OSCArgument.h"
#include "models/network/osc/OSCPacket.h"
#include "support/peers/DiGiCoConsolePeer.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/Sockets.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using B = DiGiCoBusType;
using K = DiGiCoStateKey;
using Case = ConnectionStatus::Case;

DiGiCoEngineTimings quickTimings() {
    DiGiCoEngineTimings t;
    t.heartbeatInterval = 300ms;
    t.heartbeatTimeout = 600ms;
    t.queryInterval = 5ms;
    t.syncCheckInterval = 250ms;
    t.recallTimeout = 300ms;
    return t;
}

// Keeps every change's keys and current snapshot, and the newest console
// only: a copy of every console would cost more than the engine under test.
class Recorder {
public:
    struct Change {
        DiGiCoStateKeys keys;
        std::optional<DiGiCoSnapshot> snapshot;
    };
    void state(const DiGiCoEngineState& s) {
        std::lock_guard lock(mutex_);
        states_.push_back(s);
    }
    void change(const DiGiCoStoreChange& c) {
        std::lock_guard lock(mutex_);
        changes_.push_back({c.keys, c.console->snapshot});
        last_ = *c.console;
    }
    std::vector<DiGiCoEngineState> states() const {
        std::lock_guard lock(mutex_);
        return states_;
    }
    std::vector<Change> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    std::optional<DiGiCoEngineState> lastState() const {
        std::lock_guard lock(mutex_);
        return states_.empty() ? std::nullopt : std::optional(states_.back());
    }
    std::optional<DiGiCoConsole> lastConsole() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<DiGiCoEngineState> states_;
    std::vector<Change> changes_;
    std::optional<DiGiCoConsole> last_;
};

bool complete(const DiGiCoConsole& c, std::int64_t inputs) {
    if (c.channelCounts.size() != 5 || !c.snapshot || !c.snapshot->name || !c.name || !c.sessionFilename) return false;
    const auto channels = c.channelsOf(B::input);
    return static_cast<std::int64_t>(channels.size()) == inputs &&
           std::all_of(channels.begin(), channels.end(), [](const DiGiCoChannel& ch) { return ch.isFullyReported(); });
}

class DiGiCoEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        receivePort = test::freeUdpPort();
        peer = std::make_unique<test::DiGiCoConsolePeer>(receivePort);
        peer->fill(128);
        store = std::make_shared<DiGiCoStore>([r = recorder](const DiGiCoStoreChange& c) { r->change(c); });
        engine = DiGiCoConsoleEngine::make(id, quickTimings(), store,
                                           [r = recorder](const DiGiCoEngineState& s) { r->state(s); });
    }
    DiGiCoEngineConfiguration configuration() const { return {std::nullopt, "127.0.0.1", peer->port(), receivePort}; }
    bool mirrored(std::int64_t inputs = 128, std::chrono::milliseconds timeout = 8000ms) {
        return test::spinUntil([&] { const auto c = recorder->lastConsole(); return c && complete(*c, inputs); }, timeout);
    }
    DiGiCoConsole engineConsole() const {
        DiGiCoConsole copy;
        engine->inspect([&](const DiGiCoConsoleEngine& e) { copy = e.console(); });
        return copy;
    }
    bool stateIs(Case c, bool replying) {
        return test::spinUntil([&] {
            const auto s = recorder->lastState();
            return s && s->status.statusCase() == c && s->isConsoleReplying == replying;
        });
    }

    const QUuid id = QUuid::createUuid();
    std::uint16_t receivePort = 0;
    std::unique_ptr<test::DiGiCoConsolePeer> peer;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<DiGiCoStore> store;
    std::shared_ptr<DiGiCoConsoleEngine> engine;
};

TEST_F(DiGiCoEngineTest, MirrorsAWholeConsoleAtASteadyPace) {
    EXPECT_TRUE(recorder->states().empty()); // nothing before the start
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    const auto states = recorder->states();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0], (DiGiCoEngineState{true, false, ConnectionStatus::listening()}));
    EXPECT_EQ(states[1], (DiGiCoEngineState{true, true, ConnectionStatus::connected()}));

    // The heartbeat's probe, then the bootstrap queries, none with an argument.
    const auto received = peer->received();
    ASSERT_GE(received.size(), 5u);
    const std::vector<std::string> bootstrap{"/Console/Name/?", "/Console/Name/?", "/Snapshots/Current_Snapshot/?",
                                             "/Console/Session/filename/?", "/Console/Channels/?"};
    for (std::size_t i = 0; i < bootstrap.size(); ++i) {
        EXPECT_EQ(received[i].path, bootstrap[i]);
        EXPECT_EQ(received[i].types, "");
    }
    // Input 7: name, fader, mute, solo, in that order; aux 2 by its trim path.
    std::vector<std::string> input7;
    for (const auto& r : received)
        if (r.path.rfind("/Input_Channels/7/", 0) == 0) input7.push_back(r.path);
    EXPECT_EQ(input7, (std::vector<std::string>{"/Input_Channels/7/channel_input/name/?", "/Input_Channels/7/fader/?",
                                                "/Input_Channels/7/mute/?", "/Input_Channels/7/solo/?"}));
    EXPECT_EQ(peer->countReceived("/Aux_Outputs/2/buss_trim/name/?"), 1u);
    const auto snapshotQuery = std::find_if(received.begin(), received.end(),
                                            [](const auto& r) { return r.path == "/Snapshots/name/?"; });
    ASSERT_NE(snapshotQuery, received.end());
    EXPECT_EQ(snapshotQuery->argument, 1);

    // At most 16 queries per interval: no 16 queries after the first
    // batch arrive closer together than one interval allows.
    const auto console = *recorder->lastConsole();
    EXPECT_EQ(console.snapshot->name, "Walk in");
    EXPECT_EQ(console.snapshot->number, 101);
    EXPECT_FALSE(console.snapshot->changedAt); // already current when first learnt of
    EXPECT_EQ(console.channel(B::input, 128)->name, "Input 128");
    const std::size_t queries = received.size();
    const auto span = received.back().at - received.front().at;
    EXPECT_GE(span, (static_cast<std::int64_t>(queries) / 16 - 2) * 5ms);
}

TEST_F(DiGiCoEngineTest, PushedChangesAndRecallsReachTheStore) {
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    peer->rename("Input_Channels", 3, "Lead vox");
    peer->moveFader("Input_Channels", 4, 2.5f);
    ASSERT_TRUE(test::spinUntil([&] {
        const auto c = recorder->lastConsole();
        return c && c->channel(B::input, 3)->name == "Lead vox" && c->channel(B::input, 4)->decibels == 2.5;
    }));
    const auto before = recorder->changes().size();
    peer->recall(2);
    ASSERT_TRUE(test::spinUntil([&] {
        const auto c = recorder->lastConsole();
        return c && c->snapshot && c->snapshot->index == 2 && c->snapshot->name == "Act one";
    }));
    const auto console = *recorder->lastConsole();
    ASSERT_TRUE(console.previousSnapshot);
    EXPECT_EQ(console.previousSnapshot->index, 1);
    EXPECT_TRUE(console.snapshot->changedAt);
    // The recall is held and handed over as one update with the snapshot key.
    const auto changes = recorder->changes();
    ASSERT_GT(changes.size(), before);
    EXPECT_TRUE(changes[before].keys.count(K::snapshot()));
    ASSERT_TRUE(changes[before].snapshot);
    EXPECT_EQ(changes[before].snapshot->index, 2);

    // The same fader value again is no change and no update.
    const auto count = recorder->changes().size();
    peer->moveFader("Input_Channels", 4, 2.5f);
    test::spinFor(100ms);
    EXPECT_EQ(recorder->changes().size(), count);
}

TEST_F(DiGiCoEngineTest, ASilentConsoleIsUnreachableUntilItAnswersAgain) {
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    peer->setSilent(true);
    ASSERT_TRUE(stateIs(Case::connectedErrors, false));
    const auto unreachable = recorder->states();
    EXPECT_EQ(std::count_if(unreachable.begin(), unreachable.end(),
                            [](const auto& s) { return s.status.statusCase() == Case::connectedErrors; }),
              1); // repeats are dropped
    // Probes keep going out while it is silent; its answer to one revives it.
    peer->setSilent(false);
    ASSERT_TRUE(stateIs(Case::connected, true));
    // The revived console's answers reach the mirror after the state does.
    EXPECT_TRUE(test::spinUntil([&] { return *recorder->lastConsole() == engineConsole(); }, 5000ms));
}

// No console at the address: once the heartbeat's timeout has passed since
// the start it is unreachable, said once; after the third bootstrap
// repetition its missing inventory is logged once, and no state changes
// for it, since none said connected; its first reply brings it back.
TEST_F(DiGiCoEngineTest, AConsoleThatNeverAnsweredIsUnreachable) {
    peer->setSilent(true);
    const auto before = test::appLines().size();
    engine->start(configuration());
    ASSERT_TRUE(stateIs(Case::connectedErrors, false));
    // Past the bootstrap passes after which the missing inventory is reported.
    test::spinFor(1500ms);
    const auto unreachable = localized("CONNECTION_DIGICO_STATUS_UNREACHABLE_ERROR");
    EXPECT_EQ(recorder->states(), (std::vector<DiGiCoEngineState>{
                                      {true, false, ConnectionStatus::listening()},
                                      {true, false, ConnectionStatus::connectedErrors(unreachable)}}));
    EXPECT_EQ(test::appLinesSince(before, "[DiGiCo] Console is answering but has not reported any channels").size(),
              1u);
    bool missing = false;
    engine->inspect([&](const DiGiCoConsoleEngine& e) { missing = e.isInventoryMissing(); });
    EXPECT_TRUE(missing);

    peer->setSilent(false);
    ASSERT_TRUE(stateIs(Case::connected, true));
}

TEST_F(DiGiCoEngineTest, TheSynchronisationCheckAsksAgainForWhatIsMissing) {
    peer->withholdMute("Input_Channels", 7);
    engine->start(configuration());
    // Asked once by the first pass and three times by the check, then left.
    ASSERT_TRUE(test::spinUntil([&] { return peer->countReceived("/Input_Channels/7/mute/?") >= 4; }, 5000ms));
    test::spinFor(900ms);
    EXPECT_EQ(peer->countReceived("/Input_Channels/7/mute/?"), 4u);
    EXPECT_FALSE(engineConsole().channel(B::input, 7)->isMuted);
    EXPECT_EQ(peer->countReceived("/Input_Channels/8/mute/?"), 1u);
}

TEST_F(DiGiCoEngineTest, AConsoleThatFellOutOfStepIsQueriedAgain) {
    // The console lost two replies: the check finds the gap each time and
    // asks again, and the mirror is whole once it answers.
    peer->withholdMute("Aux_Outputs", 2, 2);
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    ASSERT_TRUE(test::spinUntil([&] {
        const auto c = recorder->lastConsole();
        return c->channel(B::aux, 2) && c->channel(B::aux, 2)->isMuted;
    }));
    EXPECT_TRUE(recorder->lastConsole()->channel(B::aux, 2)->isMuted.has_value());
    EXPECT_EQ(peer->countReceived("/Aux_Outputs/2/mute/?"), 3u);
    EXPECT_EQ(peer->countReceived("/Aux_Outputs/2/fader/?"), 3u); // the whole channel is asked again
    EXPECT_EQ(peer->countReceived("/Aux_Outputs/3/mute/?"), 1u);
}

TEST_F(DiGiCoEngineTest, AConsoleWithoutInventoryIsReportedOnce) {
    peer->withholdCount("Control_Groups");
    engine->start(configuration());
    ASSERT_TRUE(stateIs(Case::connectedErrors, true));
    const auto state = *recorder->lastState();
    ASSERT_TRUE(state.status.error());
    EXPECT_EQ(*state.status.error(), localized("CONNECTION_DIGICO_STATUS_NO_INVENTORY_ERROR"));
    bool missing = false;
    engine->inspect([&](const DiGiCoConsoleEngine& e) { missing = e.isInventoryMissing(); });
    EXPECT_TRUE(missing);
}

TEST_F(DiGiCoEngineTest, HostileRepliesChangeNothingTheyShouldNot) {
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    const auto before = engineConsole();
    auto send = [&](const std::string& path, auto add) {
        lo_message m = lo_message_new();
        add(m);
        peer->sendRaw(m, path);
    };
    for (const char* path : {"/Input_Channels/129/fader", "/Input_Channels/0/fader", "/Input_Channels/-4/fader",
                             "/Input_Channels/9223372036854775807/fader", "/Matrix_Outputs/9/fader"})
        send(path, [](lo_message m) { lo_message_add_float(m, 6.0f); });
    send("/Input_Channels/5/fader", [](lo_message m) { lo_message_add_float(m, std::numeric_limits<float>::quiet_NaN()); });
    send("/Input_Channels/5/fader", [](lo_message m) { lo_message_add_float(m, std::numeric_limits<float>::infinity()); });
    send("/Input_Channels/5/fader", [](lo_message m) { lo_message_add_double(m, 3.0); });
    // Malformed bytes from elsewhere.
    test::sendDatagram(receivePort, {'/', 'x', 0, 0, ',', 's', 0});
    const std::string huge(10000, 'A');
    test::sendDatagram(receivePort, encodeOSCPacket(OSCPacket(OSCMessage{"/Input_Channels/6/channel_input/name",
                                                                         {OSCArgument(huge)}})));
    ASSERT_TRUE(test::spinUntil([&] {
        const auto console = engineConsole();
        const auto* c = console.channel(B::input, 6);
        return c && c->name && c->name->size() == DiGiCoMessages::maximumTextBytes;
    }));
    // A flood of count changes: the query queue stays bounded and unique.
    for (int k = 0; k < 10; ++k)
        send("/Console/Aux_Outputs", [k](lo_message m) { lo_message_add_int32(m, k % 2 ? 1024 : 8); });
    for (int k = 0; k < 3000; ++k)
        send("/Input_Channels/" + std::to_string(129 + k) + "/fader", [k](lo_message m) { lo_message_add_float(m, -float(k % 90)); });
    // The socket may drop part of a flood: the mark is sent until it is taken.
    ASSERT_TRUE(test::spinUntil([&] {
        send("/Console/Name", [](lo_message m) { lo_message_add_string(m, "after the flood"); });
        std::this_thread::sleep_for(50ms); // a whole copy per look would slow the engine down
        bool done = false;
        engine->inspect([&](const DiGiCoConsoleEngine& e) { done = e.console().name == "after the flood"; });
        return done;
    }, 30000ms));
    std::size_t pending = 0;
    std::uint64_t refused = 0;
    engine->inspect([&](const DiGiCoConsoleEngine& e) {
        pending = e.pendingQueryCount();
        refused = e.refusedCount();
    });
    EXPECT_LE(pending, DiGiCoConsoleEngine::maximumPendingQueries);
    EXPECT_GT(refused, 7u); // the flood may lose datagrams, never all
    // The inputs other than 6 are as they were.
    auto after = engineConsole();
    for (std::int64_t n = 1; n <= 128; ++n) {
        if (n == 6) continue;
        EXPECT_EQ(*after.channel(B::input, n), *before.channel(B::input, n)) << n;
    }
    EXPECT_EQ(after.channelCounts.at(B::input), 128);
    EXPECT_FALSE(after.channel(B::input, 129));
}

// An overlong name is taken, cut; the log says that, not that it was refused.
TEST_F(DiGiCoEngineTest, AnOverlongNameIsTakenCutAndLoggedAsCut) {
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    const auto refusedCount = [&] {
        std::uint64_t n = 0;
        engine->inspect([&](const DiGiCoConsoleEngine& e) { n = e.refusedCount(); });
        return n;
    };
    const auto refusedBefore = refusedCount();
    const auto before = test::appLines().size();
    test::sendDatagram(receivePort, encodeOSCPacket(OSCPacket(OSCMessage{"/Input_Channels/6/channel_input/name",
                                                                         {OSCArgument(std::string(300, 'B'))}})));
    ASSERT_TRUE(test::spinUntil([&] {
        const auto console = engineConsole();
        const auto* c = console.channel(B::input, 6);
        return c && c->name == std::string(DiGiCoMessages::maximumTextBytes, 'B');
    }));
    ASSERT_TRUE(test::spinUntil([&] { return !test::appLinesSince(before, "[DiGiCo] Took a console reply").empty(); }));
    const auto lines = test::appLinesSince(before, "[DiGiCo] ");
    const auto cut = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Took a console reply with a text longer than the console sends, cut to 256 bytes (from 127.0.0.1)") !=
               std::string::npos;
    });
    EXPECT_NE(cut, lines.end());
    EXPECT_TRUE(test::appLinesSince(before, "Refused a console reply").empty());
    EXPECT_EQ(refusedCount(), refusedBefore);
}

// A receive port in use fails to start with the socket's own error, whether
// another program or (a new grandMA3 listens on DiGiCo's default port) a
// connection of this show holds it.
TEST_F(DiGiCoEngineTest, APortInUseFailsToStartWithTheSocketsError) {
    const auto failure = [&] {
        engine->start(configuration());
        EXPECT_TRUE(test::spinUntil([&] { return recorder->lastState().has_value(); }));
        const auto state = recorder->lastState().value_or(DiGiCoEngineState{});
        EXPECT_FALSE(state.isRunning);
        EXPECT_EQ(state.status.statusCase(), Case::disconnected);
        engine->stop();
        return state.status.error().value_or(QString()).toStdString();
    };
    {
        asio::io_context io;
        asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), receivePort));
        EXPECT_EQ(failure(), "Address already in use");
    }
    recorder = std::make_shared<Recorder>();
    engine = DiGiCoConsoleEngine::make(id, quickTimings(), store, [r = recorder](const DiGiCoEngineState& s) { r->state(s); });
    UDPServer grandMA3(std::nullopt, receivePort);
    grandMA3.enablePortReuse();
    grandMA3.listen(true);
    EXPECT_EQ(failure(), "Address already in use");
}

TEST_F(DiGiCoEngineTest, RetargetingKeepsTheSocketAndStopKeepsTheMirror) {
    engine->start(configuration());
    ASSERT_TRUE(mirrored());
    // A new host keeps the peer: the mirror is emptied and asked for again.
    auto retargeted = configuration();
    retargeted.hostname = "localhost";
    peer->clearReceived();
    engine->start(retargeted);
    ASSERT_TRUE(test::spinUntil([&] { return peer->countReceived("/Console/Channels/?") >= 1; }));
    ASSERT_TRUE(test::spinUntil([&] {
        const auto c = recorder->lastConsole();
        return c && complete(*c, 128) && recorder->changes().size() > 2;
    }));
    std::optional<std::uint16_t> bound;
    engine->inspect([&](const DiGiCoConsoleEngine& e) { bound = e.boundPort(); });
    EXPECT_EQ(bound, receivePort);

    engine->stop();
    ASSERT_TRUE(stateIs(Case::disconnected, false));
    EXPECT_TRUE(complete(engineConsole(), 128));
    peer->clearReceived();
    engine->startPeer();
    ASSERT_TRUE(stateIs(Case::connected, true));
    // Every known channel is asked for again.
    ASSERT_TRUE(test::spinUntil([&] { return peer->countReceived("/Input_Channels/128/solo/?") >= 1; }));
}

TEST(DiGiCoEngineWire, AnIndependentReaderTakesEveryQuery) {
    const auto port = test::freeUdpPort();
    test::Child dump({"oscdump", "-L", std::to_string(port)}, /*captureOutput=*/true);
    ASSERT_TRUE(dump.started());
    std::this_thread::sleep_for(300ms);
    auto recorder = std::make_shared<Recorder>();
    auto engine = DiGiCoConsoleEngine::make(QUuid::createUuid(), quickTimings(), nullptr,
                                            [recorder](const DiGiCoEngineState& s) { recorder->state(s); });
    engine->start({std::nullopt, "127.0.0.1", port, test::freeUdpPort()});
    // oscdump writes the time tag, the address and the type tags.
    std::vector<std::string> lines;
    for (int k = 0; k < 5; ++k) {
        const auto line = dump.readLine(3000ms);
        lines.push_back(line.substr(std::min(line.size(), line.find(' ') + 1)));
    }
    kill(dump.pid(), SIGTERM);
    dump.wait();
    EXPECT_EQ(lines, (std::vector<std::string>{"/Console/Name/? ", "/Console/Name/? ", "/Snapshots/Current_Snapshot/? ",
                                               "/Console/Session/filename/? ", "/Console/Channels/? "}));
}

} // namespace
} // namespace kestrin
