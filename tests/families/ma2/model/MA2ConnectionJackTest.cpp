// A grandMA2 connection on MIDI over the JACK server of the test services:
// its virtual input takes MSC System Exclusive from another program, the
// device filter decides what the cue state and the actions get, other MIDI
// is ignored, a malformed MSC message is counted, a disabled connection's
// input lasts only until its next change, and a console's output that is unplugged and plugged in
// again is joined again.
#include "families/ma2/model/MA2ConnectionHandler.h"

#include "families/midi/model/MIDIServiceLive.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "support/Fixtures.h"
#include "support/MIDITestPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::MIDITestPeer;
using test::spinUntil;

class MA2ConnectionJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        service->start();
        ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
        connection = makeMA2Connection();
        connection->info().setName(QString::fromStdString(portName));
        connection->setMethod(MA2Connection::Method::midiInput);
        connection->setMSC({MSCDeviceID::device(3)});
        connection->setEnabled(true);
        MA2ActionsInputs inputs;
        inputs.showControl = [this](const MIDIShowControl& m) {
            std::lock_guard lock(mutex);
            forwarded.push_back(m);
        };
        handler = MA2ConnectionHandler::make(connection, &model, service, nullptr, inputs);
        handler->start();
        ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
        ASSERT_TRUE(handler->hasMIDIInput());
        ASSERT_TRUE(peer.connect(portName));
        // The JACK connection may carry nothing for a while after it is made.
        ASSERT_TRUE(spinUntil(
            [&] {
                peer.send(MIDITestPeer::showControl(0x7F, 0x01, "1"));
                return spinUntil([&] { return handler->state().mainExecutorCue().has_value(); }, 300ms);
            },
            6s));
    }
    void TearDown() override {
        if (handler) handler->stop();
    }
    // The message, then an all-call GO of the marker cue, until the marker shows.
    void sendAndSettle(const std::vector<std::uint8_t>& message, const std::string& marker) {
        peer.send(message);
        peer.send(MIDITestPeer::showControl(0x7F, 0x01, marker));
        ASSERT_TRUE(spinUntil([&] {
            const auto cue = handler->state().mainExecutorCue();
            return cue && cue->number == QString::fromStdString(marker);
        }, 2s));
    }
    std::vector<std::uint8_t> forwardedDevices() {
        std::lock_guard lock(mutex);
        std::vector<std::uint8_t> out;
        for (const auto& m : forwarded) out.push_back(m.deviceId);
        return out;
    }

    NetworkModel model;
    const std::string portName = "grandMA2 " + std::to_string(::getpid());
    std::shared_ptr<MIDIServiceLive> service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    std::shared_ptr<MA2Connection> connection;
    std::shared_ptr<MA2ConnectionHandler> handler;
    MIDITestPeer peer;
    std::mutex mutex;
    std::vector<MIDIShowControl> forwarded;
};

TEST_F(MA2ConnectionJackTest, TheVirtualInputTakesCuesOfTheFilteredDevice) {
    // Executor 5 on page 1, from device 3.
    std::vector<std::uint8_t> onExecutor{0xF0, 0x7F, 0x03, 0x02, 0x01, 0x01, '7', 0x00, '5', '.', '1', 0xF7};
    sendAndSettle(onExecutor, "m1");
    const MA2Executor executor{1, 5};
    ASSERT_TRUE(handler->state().executorsCue().count(executor));
    EXPECT_EQ(handler->state().executorsCue().at(executor).number, QStringLiteral("7"));

    // Device 4 is filtered out; MIDI timecode and notes are not this connection's.
    sendAndSettle(MIDITestPeer::showControl(0x04, 0x01, "8"), "m2");
    sendAndSettle(MIDITestPeer::fullFrame(1, 2, 3, 4, 3), "m3");
    sendAndSettle({0x90, 0x40, 0x7F}, "m4");
    const auto devices = forwardedDevices();
    EXPECT_NE(std::find(devices.begin(), devices.end(), 0x03), devices.end());
    EXPECT_NE(std::find(devices.begin(), devices.end(), 0x7F), devices.end());
    for (const auto device : devices) EXPECT_NE(device, 0x04);
    const auto before = handler->refusedCount();
    // A GO with a command format no standard lists is refused and counted.
    sendAndSettle({0xF0, 0x7F, 0x03, 0x02, 0x0F, 0x01, '9', 0xF7}, "m5");
    EXPECT_EQ(handler->refusedCount(), before + 1);
    EXPECT_EQ(handler->state().executorsCue().size(), 1u);
}

// Its identity is the id the show keeps, not one made from its name.
TEST_F(MA2ConnectionJackTest, TheVirtualInputKeepsTheIdTheShowStores) {
    const auto given = connection->midiInputIdentifier();
    ASSERT_TRUE(given) << "the id the input got goes to the show";
    EXPECT_EQ(service->managedInputUniqueId(midiInputTag(*handler)), given);
    connection->info().setName(QString::fromStdString(portName + " renamed"));
    handler->restart();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(connection->midiInputIdentifier(), given);
    connection->setMidiInputIdentifier(555);
    handler->restart();
    EXPECT_EQ(connection->midiInputIdentifier(), 555);
    EXPECT_EQ(service->managedInputUniqueId(midiInputTag(*handler)), 555);
}

TEST_F(MA2ConnectionJackTest, ADisabledConnectionKeepsItsInputOnlyUntilItsNextChange) {
    connection->setEnabled(false);
    EXPECT_TRUE(handler->isStopRequired());
    handler->stop();
    handler->start();
    EXPECT_FALSE(handler->hasMIDIInput());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    // A handler made for a disabled connection publishes its input; its start
    // leaves it, and the next delivered change removes it.
    auto other = MA2ConnectionHandler::make(connection, &model, service, nullptr, {});
    EXPECT_TRUE(other->hasMIDIInput());
    other->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_TRUE(other->hasMIDIInput());
    EXPECT_TRUE(other->isStopRequired());
    other->stop();
    EXPECT_FALSE(other->hasMIDIInput());
}

// The revival finds the console's output gone, says so once, and joins it
// again once the console is back under the same name.
TEST(MA2ConnectionJack, AnOutputUnpluggedAndPluggedInAgainIsReportedMissingOnceAndHeardAgain) {
    EventStore store;
    EventStore::install(&store);
    NetworkModel model;
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    service->start();
    ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
    const std::string client = "console-" + std::to_string(::getpid());
    auto peer = std::make_unique<MIDITestPeer>(client);
    peer->offer("MIDI Out");
    std::optional<std::int32_t> output;
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& e : service->midiOutputEndpoints())
            if (e.name.ends_with(client + ":MIDI Out")) output = e.uniqueId;
        return output.has_value();
    }, 3s));
    auto connection = makeMA2Connection();
    connection->setMethod(MA2Connection::Method::midiInputConnection);
    connection->setMidiOutputIdentifier(*output);
    connection->setEnabled(true);
    auto handler = MA2ConnectionHandler::make(connection, &model, service, nullptr, {});
    int sent = 0;
    // A GO of a new cue until the handler has it: JACK carries a new
    // connection from one of its next cycles on.
    const auto hears = [&] {
        const std::string cue = std::to_string(++sent);
        return spinUntil(
            [&] {
                peer->send(MIDITestPeer::showControl(0x7F, 0x01, cue));
                return spinUntil([&] {
                    const auto shown = handler->state().mainExecutorCue();
                    return shown && shown->number == QString::fromStdString(cue);
                }, 300ms);
            },
            6s);
    };
    const auto warnings = [&] {
        test::spinFor(20ms);
        return std::count_if(store.events().begin(), store.events().end(), [](const AppEvent& e) {
            return e.message.key == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR";
        });
    };
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(hears());

    peer.reset(); // unplugged
    ASSERT_TRUE(spinUntil([&] { return !service->hasOutputEndpoint(*output); }, 3s));
    for (int i = 0; i < 3; ++i) handler->revive();
    EXPECT_EQ(connection->info().status(),
              ConnectionStatus::disconnected(localized("COMMON_MIDI_SERVICE_DEVICE_MISSING"), false));
    EXPECT_EQ(warnings(), 1);
    // Wakes with the device still missing: a start only reports an input
    // that is there, and the revival fails with the same text.
    for (int i = 0; i < 3; ++i) {
        handler->stop();
        handler->start();
        handler->revive();
    }
    EXPECT_EQ(warnings(), 1);

    peer = std::make_unique<MIDITestPeer>(client);
    peer->offer("MIDI Out");
    ASSERT_TRUE(spinUntil([&] { return service->hasOutputEndpoint(*output); }, 3s));
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(hears()) << "the input was not joined to the output again";
    handler->stop();
}

} // namespace
} // namespace kestrin
