// The sACN status output against a listener on the wire: the idle level, the
// recording pulse, the snapshot flash, settings changes and the end of the
// streams, with the output's status and its running report.
#include "models/network/services/SACNOutputService.h"

#include "models/network/NetworkModel.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/SACNReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Packet = test::SACNReceived;

// Each service the fixture makes gets this same identifier, so the idle test can compare the 16
// raw bytes in a packet with a known value.
const QUuid cid = QUuid::fromString(QStringLiteral("{6f1c9a52-3b4e-4d2a-9c1f-2a7d5e8b0c31}"));

// The output is a member of its own because the tests go on changing it and reading its status
// after the service has been made from it. Each test takes its own universe number from 911 to
// 918, so late packets of one test don't reach the listener of the next.
class SACNOutputServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        output.setEnabled(true);
        output.setInterface(QStringLiteral("lo"));
        // sACN's usual default is 100, so a priority of 90 on the wire shows that the setting was
        // passed on.
        output.setPriority(90);
        output.setPerSlotPriority(true);
    }
    // The report callback writes to the fixture, so notices of the stop get 50 ms to arrive while
    // its members still exist. The pointer is null when a test has already reset the service.
    void TearDown() override {
        if (service) service->stopSource();
        spinFor(50ms);
    }
    // Not part of SetUp, because a test first sets the universe, and where needed the interface or
    // the enabled flag, on the output the service is made from. Each report is appended, so a test
    // can check the sequence and not just the last value.
    void make() {
        service = SACNOutputService::make(output, model, cid, "Stage left");
        service->setRunningReport([this](bool running) { reports.push_back(running); });
    }
    // Slots are counted from 1 as in DMX, so slot(p, 1, 1) looks at slots[0]. The size is checked
    // before the index is used. Priority packets and the closing packets of a stream don't match,
    // so neither can satisfy a wait for a level.
    static bool slot(const Packet& p, int n, int level) {
        return p.startCode == 0 && !p.terminated() && p.slots.size() >= std::size_t(n) && p.slots[n - 1] == level;
    }
    // Matches the end of the line, so whatever the logger puts in front of the message doesn't
    // matter. The length comparison comes first because the subtraction after it would wrap around
    // for a line shorter than the tail.
    std::size_t logged(const std::string& tail) {
        const auto lines = test::appLines();
        return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        }));
    }

    NetworkModel model;
    SACNOutputConnection output;
    std::shared_ptr<SACNOutputService> service;
    std::vector<bool> reports;
};

TEST_F(SACNOutputServiceTest, ADisabledOutputSendsNothingAndNeverRuns) {
    output.setUniverseNumber(911);
    test::SACNReceiver wire(911);
    ASSERT_TRUE(wire.isListening());
    output.setEnabled(false);
    make();
    EXPECT_EQ(output.status(), ConnectionStatus::disabled());
    service->start();
    // Silence can't be waited for, so the test allows 300 ms in which a wrongly started stream
    // would show.
    spinFor(300ms);
    EXPECT_EQ(output.status(), ConnectionStatus::disabled());
    EXPECT_FALSE(service->isTransmitting());
    EXPECT_TRUE(wire.packets().empty());
    EXPECT_TRUE(reports.empty());

    // The flash still reaches the source's slot 2 and is reset after 400 ms.
    service->flashSnapshotSlot();
    // levels is indexed from 0, so slot 2 is levels[1]. It is read straight after the call, so the
    // flash must be set before flashSnapshotSlot returns.
    EXPECT_EQ(service->source()->universe(911)->levels[1], 255);
    EXPECT_TRUE(spinUntil([&] { return service->source()->universe(911)->levels[1] == 0; }, 1000ms));
    EXPECT_TRUE(wire.packets().empty());
}

TEST_F(SACNOutputServiceTest, AnIdleOutputSendsLevelOneWithItsPrioritiesAndName) {
    output.setUniverseNumber(912);
    test::SACNReceiver wire(912);
    ASSERT_TRUE(wire.isListening());
    make();
    EXPECT_EQ(output.status(), ConnectionStatus::initialized());
    service->start();
    EXPECT_EQ(output.status(), ConnectionStatus::listening());
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_EQ(logged("[sACN] Started transmitting status messages"), 1u);

    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 1); }));
    // 0xDD is the start code of per-slot priority packets, which travel beside the level packets
    // with start code 0. Both kinds must have arrived before back() is used on either list below.
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0xDD; }));
    const auto levels = wire.packets(0x00).back();
    EXPECT_EQ(levels.universe, 912);
    EXPECT_EQ(levels.priority, 90);
    EXPECT_EQ(levels.sourceName, "Stage left");
    EXPECT_EQ(QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(levels.cid.data()), 16)), cid);
    ASSERT_EQ(levels.slots.size(), 512u);
    EXPECT_TRUE(std::all_of(levels.slots.begin() + 1, levels.slots.end(), [](int v) { return v == 0; }));
    const auto priorities = wire.packets(0xDD).back();
    ASSERT_EQ(priorities.slots.size(), 512u);
    EXPECT_EQ(priorities.slots[0], 90);
    // Slots 1 and 2 are the pulse and the snapshot flash. The other 510 carry priority 0, so the
    // output makes no claim on slots it doesn't use.
    EXPECT_EQ(priorities.slots[1], 90);
    EXPECT_TRUE(std::all_of(priorities.slots.begin() + 2, priorities.slots.end(), [](int v) { return v == 0; }));

    // Unchanged levels still go out as a keep-alive, with rising sequence numbers.
    wire.clear();
    spinFor(1800ms);
    const auto kept = wire.packets(0x00);
    ASSERT_GE(kept.size(), 2u);
    // A stream at 40 packets a second would bring about 72 in these 1.8 seconds, far more than the
    // 6 allowed.
    EXPECT_LE(kept.size(), 6u) << "unchanged levels are not sent at the full rate";
    // The cast takes the difference modulo 256, so the wrap from 255 to 0 counts as 1 and not as
    // -255.
    EXPECT_EQ(std::uint8_t(kept[1].sequence - kept[0].sequence) > 0, true);
}

TEST_F(SACNOutputServiceTest, SlotOnePulsesWhileRecordingAndContinuesWhereItStopped) {
    output.setUniverseNumber(913);
    test::SACNReceiver wire(913);
    ASSERT_TRUE(wire.isListening());
    make();
    service->start();
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 1); }));

    wire.clear();
    service->setRecording(true);
    // The fade passes 2 only at its bottom, so this packet shows that the way up and the way down
    // are both in the recording.
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 2); }, 3000ms)) << "one whole fade up and down";
    // Every level is one of the fade's: 11, 22, ... 253, 255 up; 244, ... 2 down.
    std::set<int> fade{255, 2};
    for (int v = 11; v <= 253; v += 11) fade.insert(v);
    for (int v = 244; v >= 13; v -= 11) fade.insert(v);
    // Packets on their way before the flag was set still carry the idle level.
    auto pulse = wire.levels(1);
    // Only the idle levels at the front are removed. A 1 later in the pulse stays in and fails the
    // check below, as it is not a level of the fade.
    pulse.erase(pulse.begin(), std::find_if(pulse.begin(), pulse.end(), [](int v) { return v != 1; }));
    for (int v : pulse) EXPECT_TRUE(fade.count(v)) << v;
    // The sender coalesces changes closer than its minimum interval, so on a
    // loaded machine the very top may go out as the next step down.
    const auto top = std::max_element(pulse.begin(), pulse.end());
    // With an empty pulse max_element returns end(), which must not be dereferenced.
    ASSERT_NE(top, pulse.end());
    EXPECT_GE(*top, 244);
    EXPECT_TRUE(std::is_sorted(pulse.begin(), top)) << "rising first";
    // The falling check stops at the first 2 after the top, because the next pulse may already be
    // rising behind it. Equal neighbours pass both order checks, so a repeated packet does no
    // harm.
    const auto bottom = std::find(top, pulse.end(), 2);
    EXPECT_TRUE(std::is_sorted(top, bottom, std::greater<>())) << "then falling";

    // Stopped high in the fade, so that a restart from 0 would show.
    wire.clear();
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0 && p.slots[0] >= 130; }, 2000ms));
    service->setRecording(false);
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 1); }, 1000ms));
    int stoppedAt = 0;
    const auto seen = wire.levels(1);
    // Searched from the back: the newest levels are the idle 1 sent after the stop, and the first
    // other value before them is where the fade stood.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (*it != 1) {
            stoppedAt = *it;
            break;
        }
    // Lets packets still on their way arrive before the clear, so they aren't taken for the
    // resumed fade.
    spinFor(200ms);
    wire.clear();
    service->setRecording(true);
    // The fade may have stopped on its way up or down, so whichever end it reaches first will do.
    // Both ends differ from 1, so the search below finds a level to dereference.
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 255) || slot(p, 1, 2); }, 3000ms));
    const auto resumed = wire.levels(1);
    ASSERT_FALSE(resumed.empty());
    const int first = *std::find_if(resumed.begin(), resumed.end(), [](int v) { return v != 1; });
    // Five steps of 11 allow for levels that were merged or passed unseen. Stopped at 143, a
    // resumed fade may start with 154, which is 11 away; one restarted from 0 would start with 11,
    // which is 132 away.
    EXPECT_LE(std::abs(first - stoppedAt), 5 * 11) << "the fade resumes near " << stoppedAt << ", not from 0";
}

TEST_F(SACNOutputServiceTest, TheSnapshotSlotFlashesFor400MsFromTheFirstOfTwoSnapshots) {
    output.setUniverseNumber(914);
    test::SACNReceiver wire(914);
    ASSERT_TRUE(wire.isListening());
    make();
    service->start();
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 1); }));

    struct Case {
        const char* name;
        std::chrono::milliseconds second; // none: one snapshot
    };
    for (const auto& c : {Case{"one snapshot", 0ms}, Case{"a second one 300 ms later", 300ms}}) {
        SCOPED_TRACE(c.name);
        wire.clear();
        // Taken before the call, so the measured time includes the thread's start and the delivery
        // of the packet. The lower bound of 380 ms leaves a little room for the timer.
        const auto flashed = std::chrono::steady_clock::now();
        // From another thread, as the recording engine calls it.
        std::thread([this] { service->flashSnapshotSlot(); }).join();
        if (c.second.count()) {
            spinFor(c.second);
            service->flashSnapshotSlot();
        }
        ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 2, 255); }, 500ms));
        ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 2, 0); }, 1000ms));
        const auto all = wire.packets(0x00);
        const auto reset = std::find_if(all.begin(), all.end(), [](const Packet& p) { return slot(p, 2, 0); });
        const auto lit = reset->at - flashed;
        EXPECT_GE(lit, 380ms);
        // A reset counted from the second snapshot would come at 700 ms.
        EXPECT_LE(lit, 640ms) << "the first snapshot's reset ends the flash";
    }
}

TEST_F(SACNOutputServiceTest, SettingsChangesMoveThePulseOrUpdateTheUniverseInPlace) {
    output.setUniverseNumber(915);
    // Both listeners are open before the service starts, so the first packets in the new universe
    // can't be missed.
    test::SACNReceiver first(915), moved(916);
    ASSERT_TRUE(first.isListening() && moved.isListening());
    make();
    service->start();
    ASSERT_TRUE(first.waitFor([](const Packet& p) { return slot(p, 1, 1) && p.priority == 90; }));

    // The priority alone: the same universe carries it.
    output.setPriority(120);
    service->applySettings(output);
    ASSERT_TRUE(first.waitFor([](const Packet& p) { return p.startCode == 0 && p.priority == 120; }));
    ASSERT_TRUE(first.waitFor([](const Packet& p) { return p.startCode == 0xDD && p.slots[0] == 120; }));
    const auto inPlace = first.packets();
    // A closing packet here would mean that the stream had been ended and set up again for a mere
    // change of priority.
    EXPECT_FALSE(std::any_of(inPlace.begin(), inPlace.end(), [](const Packet& p) { return p.terminated(); }));

    // Per-slot priorities off: no more priority packets.
    output.setPerSlotPriority(false);
    service->applySettings(output);
    // Priority packets sent before the change get time to arrive, so that the clear removes them.
    spinFor(200ms);
    first.clear();
    spinFor(1200ms);
    // Levels still arriving prove that the stream is alive; without that, the absence of priority
    // packets would mean nothing.
    EXPECT_FALSE(first.packets(0x00).empty());
    EXPECT_TRUE(first.packets(0xDD).empty());

    // Another universe: the old stream ends, the pulse goes on in the new one.
    service->setRecording(true);
    output.setUniverseNumber(916);
    service->applySettings(output);
    ASSERT_TRUE(first.waitFor([](const Packet& p) { return p.terminated(); }));
    ASSERT_TRUE(moved.waitFor([](const Packet& p) { return p.startCode == 0 && p.slots[0] > 1; }));
    EXPECT_TRUE(service->source()->universe(916).has_value());
    EXPECT_FALSE(service->source()->universe(915).has_value());
}

TEST_F(SACNOutputServiceTest, StoppingEndsTheStreamAndThenClearsTheRunningMember) {
    output.setUniverseNumber(917);
    struct Case {
        const char* name;
        bool enabledAfter;
        ConnectionStatus status;
    };
    for (const auto& c : {Case{"stopped by the network model", true, ConnectionStatus::disconnected()},
                          Case{"switched off", false, ConnectionStatus::disabled()}}) {
        SCOPED_TRACE(c.name);
        test::SACNReceiver wire(917);
        ASSERT_TRUE(wire.isListening());
        output.setEnabled(true);
        // Both cases share the fixture's vector, so the first one's reports must go before the
        // second is compared with {true}.
        reports.clear();
        make();
        service->start();
        ASSERT_TRUE(wire.waitFor([](const Packet& p) { return slot(p, 1, 1); }));

        output.setEnabled(c.enabledAfter);
        if (!c.enabledAfter) output.setStatus(ConnectionStatus::disabled()); // as the network model does
        service->stopSource();
        // sync returns after the cancel has run on the heartbeat's own queue, so a beat can't be
        // halfway through when the test goes on.
        service->heartbeatQueue()->sync([&] { service->cancelHeartbeat(); });
        EXPECT_EQ(reports, std::vector<bool>{true}) << "the member stays until the source reports";
        const auto ended = [&] {
            const auto seen = wire.packets(0x00);
            return std::count_if(seen.begin(), seen.end(), [](const Packet& p) { return p.terminated(); });
        };
        // The notices and the datagrams arrive on their own threads.
        EXPECT_TRUE(spinUntil([&] { return reports.size() >= 2 && output.status() == c.status && ended() >= 3; }))
            << "status " << int(output.status().statusCase()) << ", " << ended() << " terminated packets";
        EXPECT_FALSE(reports.back());
        // Leaves time for a fourth closing packet, which the >= above would have let through.
        spinFor(100ms);
        EXPECT_EQ(ended(), 3);
        wire.clear();
        spinFor(300ms);
        EXPECT_TRUE(wire.packets().empty()) << "nothing after the end";
        service.reset();
    }
}

TEST_F(SACNOutputServiceTest, AFailedStartSetsTheStatusAndLogsOnceForTheSameError) {
    output.setUniverseNumber(918);
    output.setInterface(QStringLiteral("nosuch0"));
    make();
    // The log may already hold this message, so the test compares with the count before the first
    // start.
    const auto before = logged("[sACN] Stopped transmitting status messages with error Interface nosuch0: No such device");
    service->start();
    ASSERT_EQ(output.status().statusCase(), ConnectionStatus::Case::disconnected);
    EXPECT_FALSE(service->isTransmitting());
    // The second start fails with the same error and must not add another line, so both attempts
    // together raise the count by 1.
    service->start();
    EXPECT_EQ(logged("[sACN] Stopped transmitting status messages with error Interface nosuch0: No such device"),
              before + 1);
    EXPECT_TRUE(reports.empty());

    // A working interface afterwards: the next start transmits.
    output.setInterface(QStringLiteral("lo"));
    // The service is handed the changed output before the next start, which must succeed in spite
    // of the two failures.
    service->setInterface(output);
    service->start();
    EXPECT_EQ(output.status(), ConnectionStatus::listening());
}

} // namespace
} // namespace kestrin
