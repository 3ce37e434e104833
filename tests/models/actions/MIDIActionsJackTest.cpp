// MIDI actions over a real MIDI system: the JACK server of the test services,
// the application's RtMidi client and a second RtMidi program as the sender.
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/MIDIActionsConnectionHandler.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "models/settings/ActionsSettingsTarget.h"
#include "models/settings/PortableSettings.h"
#include "support/ActionsTargetsDouble.h"
#include "support/Fixtures.h"
#include "support/MIDITestPeer.h"
#include "support/NetworkModelFakes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace midi_actions_jack_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Calls = std::vector<std::string>;

class MIDIActionsJackTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        service->start();
        ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
        processor.setTargets(targets->targets(targets));
        timecodeProcessor.setTargets(targets->targets(targets));
        connection = makeMIDIActionsConnection();
        connection->info().setName(QString::fromStdString(portName));
        connection->setMethod(MIDIActionsConnection::Method::midiInput);
        connection->setEnabled(true);
        // What reaches the timecode actions is kept on the way.
        handler = MIDIActionsConnectionHandler::make(
            connection, model, service, processor.sink(),
            [this, sink = timecodeProcessor.timecodeSink()](const MIDITimecode& timecode) {
                {
                    std::lock_guard lock(mutex);
                    forwarded.push_back(timecode);
                }
                sink(timecode);
            });
        handler->start();
        ASSERT_TRUE(handler->hasInput());
        EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
        // The virtual input is named after the source.
        ASSERT_TRUE(peer.connect(portName + " Actions"));
    }
    void TearDown() override {
        if (handler) handler->stop();
        timecodeProcessor.stop();
        NetworkModelFixture::TearDown();
    }

    const std::string portName = "Desk " + std::to_string(::getpid());
    std::shared_ptr<MIDIServiceLive> service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    std::shared_ptr<test::ActionsTargetsDouble> targets = test::ActionsTargetsDouble::make();
    MIDIActionsProcessor processor;
    TimecodeActionsProcessor timecodeProcessor{50ms};
    std::shared_ptr<MIDIActionsConnection> connection;
    std::shared_ptr<MIDIActionsConnectionHandler> handler;
    test::MIDITestPeer peer;
    std::mutex mutex;
    std::vector<MIDITimecode> forwarded;
    std::optional<MIDITimecode> lastForwarded() {
        std::lock_guard lock(mutex);
        if (forwarded.empty()) return std::nullopt;
        return forwarded.back();
    }
};

TEST_F(MIDIActionsJackTest, AShowControlGoForTheMappedCueStartsARecording) {
    processor.updateMaps({MIDIActionsMap::make(ActionsTarget::startRecord, MSCCommand::go, "35"),
                          MIDIActionsMap::make(ActionsTarget::stopRecord, MSCCommand::stop, "")});
    processor.queue()->sync([] {});

    peer.send(test::MIDITestPeer::showControl(0x01, 0x01, "4")); // another cue: nothing
    peer.send(test::MIDITestPeer::showControl(0x01, 0x01, "5"));
    ASSERT_TRUE(spinUntil([&] { return !targets->calls().empty(); }, 2s));
    spinFor(50ms);
    EXPECT_EQ(targets->calls(), Calls{"toggleRecording(midi)"});
    // The same GO again while recording changes nothing; STOP stops.
    std::this_thread::sleep_for(150ms);
    peer.send(test::MIDITestPeer::showControl(0x01, 0x01, "5"));
    peer.send(test::MIDITestPeer::showControl(0x01, 0x02, ""));
    ASSERT_TRUE(spinUntil([&] { return targets->calls().size() == 2; }, 2s));
    EXPECT_EQ(targets->calls(), (Calls{"toggleRecording(midi)", "stopRecording(midi)"}));
}

TEST_F(MIDIActionsJackTest, AQuarterFrameStreamIsTrackedAndATimecodeActionFiresOnceInItsRange) {
    handler->setTimecodeActionsObserved(true);
    timecodeProcessor.apply(
        {true, TimecodeStart::record, 0, TimecodeStop::noChange, 0, {{{0, 0, 10}, {0, 0, 20}}}});
    timecodeProcessor.start();

    // A full frame first: the position, then the stream from there. It is
    // sent again until taken, since the first may go out before the JACK
    // connection carries it on a loaded machine.
    ASSERT_TRUE(spinUntil(
        [&] {
            peer.send(test::MIDITestPeer::fullFrame(0, 0, 9, 0, 1));
            return spinUntil([&] { return handler->timecode().has_value(); }, 300ms);
        },
        6s));
    EXPECT_EQ(handler->timecode()->s, 9);
    EXPECT_EQ(targets->calls(), Calls{});

    std::thread sender([&] { peer.sendQuarterFrames(0, 0, 9, 0, 1, 50); }); // two seconds at 25 fps
    std::optional<MIDITimecode> seen;
    std::vector<int> positions;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline && !(seen && seen->s >= 11)) {
        const auto t = lastForwarded();
        if (t && (!seen || !(*t == *seen))) {
            positions.push_back(t->s * 25 + t->f);
            seen = t;
        }
        spinFor(5ms);
    }
    sender.join();
    spinFor(200ms);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->frameRate, TimecodeFrameRate::fps25);
    EXPECT_GE(seen->s, 10);
    // Forwards only: every position later than the one before.
    ASSERT_GT(positions.size(), 10u);
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GT(positions[i], positions[i - 1]) << i;
    EXPECT_EQ(targets->calls(), Calls{"toggleRecording(timecode)"});
}

// The document hands its edited maps and learning to the processor, as the
// coordinator wires them.
struct ProcessorTarget : ActionsSettingsTarget {
    explicit ProcessorTarget(MIDIActionsProcessor& p) : processor(p) {}
    void applyOSCActionsId(std::optional<std::int64_t>) override {}
    void applyMIDIMaps(const std::vector<MIDIActionsMap>& maps) override { processor.updateMaps(maps); }
    void applyMIDICapturing(bool capturing) override { processor.setCapturing(capturing); }
    void applyTimecodeActions(const TimecodeActionsSettings&) override {}
    MIDIActionsProcessor& processor;
};

TEST_F(MIDIActionsJackTest, AMapLearnsTheNextGoThroughTheShowAndThenRunsItsTarget) {
    auto document = PortableSettings::makeDefault();
    ProcessorTarget target(processor);
    document->setActionsSettingsTarget(&target);
    processor.setCaptureHandler([weak = QPointer<PortableSettings>(document.get())](const MIDIShowControl& message) {
        if (weak) weak->applyCapturedMSC(message);
    });
    ActionsSettings edited = document->actions();
    auto& toggle = edited.midiMaps.at(2);
    ASSERT_EQ(toggle.target, ActionsTarget::toggleRecord);
    toggle.command = MSCCommand::go;
    toggle.capturing = true;
    document->setActions(edited);

    // Sent again until taken: the first may go out before the JACK
    // connection carries it on a loaded machine.
    const auto learnt = [&] { return !document->actions().midiMaps.at(2).capturing; };
    ASSERT_TRUE(spinUntil(
        [&] {
            peer.send(test::MIDITestPeer::showControl(0x01, 0x01, "12"));
            return spinUntil(learnt, 300ms);
        },
        6s));
    EXPECT_EQ(document->actions().midiMaps.at(2).dataString, QStringLiteral("3132"));
    spinFor(100ms);
    EXPECT_EQ(targets->calls(), Calls{}) << "no target runs while a map learns";

    // Once the edit is quiet the processor has the learnt map.
    spinFor(PortableSettings::actionsChangeInterval + 300ms);
    peer.send(test::MIDITestPeer::showControl(0x01, 0x01, "12"));
    ASSERT_TRUE(spinUntil([&] { return !targets->calls().empty(); }, 2s));
    EXPECT_EQ(targets->calls(), Calls{"toggleRecording(midi)"});
    processor.setCaptureHandler({});
}

} // namespace
} // namespace midi_actions_jack_test
} // namespace kestrin
