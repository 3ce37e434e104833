// A MIDI connection over the JACK server of the test services: its virtual
// input, its show-control filter, what reaches the actions and what its
// widgets are shown.
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "families/midi/model/MIDIConnectionHandler.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "families/midi/model/WidgetMIDIHandlers.h"
#include "support/Fixtures.h"
#include "support/MIDITestPeer.h"
#include "support/NetworkModelFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::MIDITestPeer;
using test::spinUntil;

class MIDIConnectionJackTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        service->start();
        ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
        connection = makeMIDIConnection();
        connection->info().setName(QString::fromStdString(portName));
        connection->setMethod(MIDIConnection::Method::midiInput);
        connection->setEnabled(true);
        MIDIActionsInputs inputs;
        inputs.showControl = [this](const MIDIShowControl& m) {
            std::lock_guard lock(mutex);
            forwarded.push_back(m);
        };
        inputs.timecode = [this](const MIDITimecode& t) {
            std::lock_guard lock(mutex);
            timecodes.push_back(t);
        };
        handler = MIDIConnectionHandler::make(connection, model, service, inputs, feeds());
        handler->start();
        ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
        ASSERT_TRUE(peer.connect(portName));
        // On a loaded machine the JACK connection may carry nothing for a
        // while after it is made: a marker goes out until one arrives.
        ASSERT_TRUE(spinUntil(
            [&] {
                peer.send(MIDITestPeer::showControl(0x7F, 0x0A, "", 0x7F));
                return spinUntil([&] { return forwardedCount() > 0; }, 300ms);
            },
            6s));
        test::spinFor(100ms);
        std::lock_guard lock(mutex);
        forwarded.clear();
    }
    void TearDown() override {
        if (handler) handler->stop();
        NetworkModelFixture::TearDown();
    }
    // The widget handlers the connection feeds; none unless a test gives them.
    virtual std::shared_ptr<ConnectionWidgetFeeds> feeds() { return nullptr; }
    std::size_t forwardedCount() {
        std::lock_guard lock(mutex);
        return forwarded.size();
    }
    // A marker every filter lets by, so that a dropped message is told from a slow one.
    void sendAndSettle(const std::vector<std::uint8_t>& message) {
        peer.send(message);
        peer.send(MIDITestPeer::showControl(0x7F, 0x0A, "", 0x7F));
        const auto before = markers;
        ASSERT_TRUE(spinUntil([&] {
            std::lock_guard lock(mutex);
            return std::count_if(forwarded.begin(), forwarded.end(),
                                 [](const auto& m) { return m.command == MSCCommand::reset; }) > before;
        }, 2s));
        ++markers;
    }

    const std::string portName = "Console " + std::to_string(::getpid());
    std::shared_ptr<MIDIServiceLive> service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    std::shared_ptr<MIDIConnection> connection;
    std::shared_ptr<MIDIConnectionHandler> handler;
    MIDITestPeer peer;
    std::mutex mutex;
    std::vector<MIDIShowControl> forwarded;
    std::vector<MIDITimecode> timecodes;
    long markers = 0;
};

TEST_F(MIDIConnectionJackTest, TheFilterDecidesWhatIsShownAndHandedToTheActions) {
    MIDIConnectionMSC filter;
    filter.deviceId = 3;
    filter.command = MSCCommand::all;
    connection->setMSC(filter);
    handler->pushSettings(*connection);

    struct Case {
        const char* what;
        std::uint8_t device, command;
        bool passes;
    };
    const Case cases[] = {
        {"the filtered device", 3, 0x01, true},
        {"another device", 5, 0x01, false},
        {"all-call", 0x7F, 0x02, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto before = forwardedCount();
        sendAndSettle(MIDITestPeer::showControl(test.device, test.command, "7"));
        // The marker and, when it passed, the message.
        EXPECT_EQ(forwardedCount() - before, test.passes ? 2u : 1u);
    }
    // A command of none lets nothing by, the all-call marker included.
    filter.command = MSCCommand::none;
    connection->setMSC(filter);
    handler->pushSettings(*connection);
    const auto before = forwardedCount();
    peer.send(MIDITestPeer::showControl(0x7F, 0x01, "7", 0x7F));
    test::spinFor(300ms);
    EXPECT_EQ(forwardedCount(), before);
    ASSERT_TRUE(handler->showControl());
    EXPECT_EQ(handler->showControl()->command, MSCCommand::reset); // the last that passed
}

TEST_F(MIDIConnectionJackTest, TimecodeIsKeptAndForwardedOnlyWhileObserved) {
    peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
    ASSERT_TRUE(spinUntil([&] { return handler->timecode().has_value(); }, 2s));
    EXPECT_EQ(handler->timecode()->frameRate, TimecodeFrameRate::nd30);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(timecodes.empty());
    }
    connection->setTimecodeActionsObserved(true);
    handler->pushSettings(*connection);
    // The settings land on the handler's queue; frames sent before that are
    // not forwarded, so the position is sent until one is.
    ASSERT_TRUE(spinUntil(
        [&, next = std::chrono::steady_clock::now()]() mutable {
            if (std::chrono::steady_clock::now() >= next) {
                peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
                next += 200ms;
            }
            std::lock_guard lock(mutex);
            return !timecodes.empty();
        },
        10s));
    // The same position again is forwarded too: the actions judge running time.
    std::size_t before = 0;
    {
        std::lock_guard lock(mutex);
        before = timecodes.size();
    }
    peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
    peer.send(MIDITestPeer::fullFrame(1, 2, 3, 5, 3));
    ASSERT_TRUE(spinUntil([&] {
        std::lock_guard lock(mutex);
        return !timecodes.empty() && timecodes.back().f == 5;
    }, 10s));
    {
        std::lock_guard lock(mutex);
        // A probe still on its way may come first; the two sent last arrive in order.
        ASSERT_GE(timecodes.size(), before + 2);
        EXPECT_EQ(timecodes[timecodes.size() - 2].f, 4);
    }
    EXPECT_EQ(handler->timecode()->f, 5);
}

TEST_F(MIDIConnectionJackTest, AStartForgetsTheTimecodeBeforeIt) {
    // Sent until it is in: a loaded machine may let the first send go before
    // the JACK connection is made.
    ASSERT_TRUE(spinUntil(
        [&, next = std::chrono::steady_clock::now()]() mutable {
            if (std::chrono::steady_clock::now() >= next) {
                peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
                next += 200ms;
            }
            return handler->timecode().has_value();
        },
        10s));
    handler->start();
    EXPECT_FALSE(handler->timecode().has_value());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
}

// A widget of each MIDI kind that keeps what it is handed, markers left out.
class RecordingWidget : public WidgetMIDIShowControlHandler, public WidgetMIDITimecodeHandler {
public:
    void update(const MIDIShowControl& message) override {
        std::lock_guard lock(mutex);
        if (message.command != MSCCommand::reset) messages.push_back(message);
        last = message;
        ++received;
    }
    void update(const std::optional<MIDITimecode>& timecode) override {
        std::lock_guard lock(mutex);
        timecodes.push_back(timecode);
    }
    std::vector<MIDIShowControl> shown() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::vector<std::optional<MIDITimecode>> positions() {
        std::lock_guard lock(mutex);
        return timecodes;
    }
    int count() {
        std::lock_guard lock(mutex);
        return received;
    }
    // The last message handed over, markers included.
    std::optional<MIDIShowControl> lastHanded() {
        std::lock_guard lock(mutex);
        return last;
    }

private:
    std::mutex mutex;
    std::vector<MIDIShowControl> messages;
    std::vector<std::optional<MIDITimecode>> timecodes;
    std::optional<MIDIShowControl> last;
    int received = 0;
};

std::optional<std::vector<std::uint8_t>> ascii(const char* text) {
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

class Feeds : public ConnectionWidgetFeeds {
public:
    std::shared_ptr<SerialQueue> queue() const override { return queue_; }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const override {
        std::vector<std::shared_ptr<ConnectionWidgetFeed>> bound;
        for (const auto& [id, widget] : widgets) {
            if (id == connectionId) bound.push_back(std::static_pointer_cast<WidgetMIDIShowControlHandler>(widget));
        }
        return bound;
    }
    std::vector<std::pair<QUuid, std::shared_ptr<RecordingWidget>>> widgets;

private:
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::named("test.MIDIWidgetFeeds");
};

// The connection's own widget handlers: two bound to it, one to another connection.
class MIDIWidgetFeedTest : public MIDIConnectionJackTest {
protected:
    std::shared_ptr<ConnectionWidgetFeeds> feeds() override {
        widgetFeeds->widgets = {{connection->id(), first}, {connection->id(), second}, {QUuid::createUuid(), elsewhere}};
        return widgetFeeds;
    }
    // A reset to the all-call, which every filter here lets by, after the
    // message: once the widgets have it, the message has been judged. Two
    // markers in turn, so that a marker is never a repeat.
    std::vector<std::uint8_t> marker() {
        markerCue = markerCue == "1" ? "2" : "1";
        return MIDITestPeer::showControl(0x7F, 0x0A, markerCue, 0x7F);
    }
    void sendToWidgets(const std::vector<std::uint8_t>& message, int times = 1) {
        const int before = first->count();
        for (int i = 0; i < times; ++i) peer.send(message);
        peer.send(marker());
        ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
        test::spinFor(50ms);
    }
    void setFilter(std::uint8_t device, MSCCommand command) {
        MIDIConnectionMSC filter;
        filter.deviceId = device;
        filter.command = command;
        connection->setMSC(filter);
        handler->pushSettings(*connection);
    }

    std::shared_ptr<Feeds> widgetFeeds = std::make_shared<Feeds>();
    std::shared_ptr<RecordingWidget> first = std::make_shared<RecordingWidget>();
    std::shared_ptr<RecordingWidget> second = std::make_shared<RecordingWidget>();
    std::shared_ptr<RecordingWidget> elsewhere = std::make_shared<RecordingWidget>();
    std::string markerCue = "1";
};

TEST_F(MIDIWidgetFeedTest, TheFilterDecidesWhatTheWidgetsShowAndARepeatIsShownOnce) {
    setFilter(5, MSCCommand::all);
    struct Case {
        const char* what;
        std::uint8_t device;
        const char* cue;
        int times;
        bool shown;
    };
    const Case cases[] = {
        {"the observed device", 5, "7", 1, true},
        {"the same message twice in a row", 5, "6", 2, true},
        {"all-call", 0x7F, "8", 1, true},
        {"another device", 6, "9", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = first->shown().size();
        sendToWidgets(MIDITestPeer::showControl(c.device, 0x01, c.cue), c.times);
        const auto shown = first->shown();
        ASSERT_EQ(shown.size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(shown.back().deviceId, c.device);
        }
    }
    EXPECT_EQ(second->shown().size(), first->shown().size());
    EXPECT_EQ(elsewhere->count(), 0);
}

TEST_F(MIDIWidgetFeedTest, ARefreshShowsTheLastMessageThatPassedAndTheTimecode) {
    setFilter(MIDIConnectionMSC::allDevices, MSCCommand::all);
    sendToWidgets(MIDITestPeer::showControl(3, 0x01, "4"));
    const auto marker = first->lastHanded();
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->command, MSCCommand::reset);
    // A filter that the last received message (the marker) fails: the
    // widgets are shown again the last one that passed, the marker itself.
    int before = first->count();
    setFilter(MIDIConnectionMSC::allDevices, MSCCommand::go);
    ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
    EXPECT_EQ(first->lastHanded(), marker);

    peer.send(MIDITestPeer::showControl(3, 0x01, "5"));
    ASSERT_TRUE(spinUntil([&] { return first->lastHanded() && first->lastHanded()->data == ascii("5"); }, 2s));
    before = first->count();
    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
    EXPECT_EQ(first->lastHanded()->data, ascii("5"));
    EXPECT_EQ(elsewhere->count(), 0);

    peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
    ASSERT_TRUE(spinUntil([&] {
        const auto positions = first->positions();
        return !positions.empty() && positions.back() && positions.back()->f == 4;
    }, 5s));
    const auto seen = first->positions().size();
    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] { return first->positions().size() > seen; }, 2s));
    EXPECT_EQ(first->positions().back()->s, 3);
    EXPECT_TRUE(elsewhere->positions().empty());
}

// The timecode widgets are given a position only when it changed: the last
// report of a stopped quarter-frame stream redraws nothing, and of two resets
// only the first takes the position away.
TEST_F(MIDIWidgetFeedTest, TheTimecodeWidgetsAreGivenOnlyAChangedPosition) {
    const auto given = [&](const std::optional<MIDITimecode>& timecode) {
        const auto positions = first->positions();
        return std::count_if(positions.begin(), positions.end(), [&](const auto& p) {
            return p.has_value() == timecode.has_value() && (!p || *p == *timecode);
        });
    };
    peer.sendQuarterFrames(1, 2, 3, 0, 1, 8);
    ASSERT_TRUE(spinUntil([&] { return handler->timecode().has_value(); }, 5s));
    // The stream's stop timer reports the last position once more.
    test::spinFor(500ms);
    const auto last = handler->timecode();
    ASSERT_TRUE(last);
    EXPECT_EQ(given(last), 1);

    handler->start();
    handler->start();
    EXPECT_FALSE(handler->timecode().has_value());
    test::spinFor(100ms);
    EXPECT_EQ(given(std::nullopt), 1);
    ASSERT_FALSE(first->positions().empty());
    EXPECT_FALSE(first->positions().back().has_value());
}

// The events of the connection category with that text, once the posted ones are in.
int connectionEvents(const EventStore& store, const std::string& key) {
    test::spinFor(20ms);
    return static_cast<int>(std::count_if(store.events().begin(), store.events().end(), [&](const AppEvent& e) {
        return e.category == AppEventCategory::connection && e.message.key == key;
    }));
}

// A first start that cannot add the input tells the operator and leaves the
// status; the restarts that retry it show the failure, told once more.
class MIDIConnectionStatus : public test::NetworkModelFixture {};

// The test's event log in place of the coordinator's, for the test's span.
struct InstalledEventStore {
    InstalledEventStore() { EventStore::install(&store); }
    ~InstalledEventStore() { EventStore::install(previous); }
    EventStore* const previous = EventStore::installed();
    EventStore store;
};

TEST_F(MIDIConnectionStatus, AnInputThatCannotBeAddedKeepsItsFirstStatusAndIsToldOnceMoreWhenARestartShowsIt) {
    InstalledEventStore installed;
    auto& store = installed.store;
    // Never started: every registration fails the same way.
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    auto connection = makeMIDIConnection();
    connection->setMethod(MIDIConnection::Method::midiInput);
    connection->setEnabled(true);
    auto handler = MIDIConnectionHandler::make(connection, model, service, {});
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connectionEvents(store, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
    for (int i = 0; i < 3; ++i) handler->revive();
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(localized("COMMON_MIDI_SERVICE_NOT_STARTED")));
    EXPECT_EQ(connectionEvents(store, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 2);

    // No output chosen: disconnected without a text, said once, whether or
    // not the service runs.
    connection->setMethod(MIDIConnection::Method::midiInputConnection);
    handler->restart();
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected());
    EXPECT_EQ(connectionEvents(store, "EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 1);
    EXPECT_EQ(connectionEvents(store, "EVENT_MESSAGE_CONNECTION_CONNECTED"), 0);
    handler->stop();
}

// Outside a network model a handler registers nothing, keeps its first
// status and tells no one, however it is driven.
TEST_F(MIDIConnectionStatus, WithoutANetworkModelNothingIsRegisteredOrTold) {
    InstalledEventStore installed;
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    service->start();
    ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
    for (const auto method : {MIDIConnection::Method::midiInput, MIDIConnection::Method::midiInputConnection}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto connection = makeMIDIConnection();
        connection->setMethod(method);
        connection->setEnabled(true);
        auto handler = MIDIConnectionHandler::make(connection, nullptr, service, {});
        handler->start();
        EXPECT_TRUE(handler->isStartRequired());
        EXPECT_FALSE(handler->isRestartRequired());
        handler->restart();
        handler->revive();
        EXPECT_FALSE(handler->hasInput());
        EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
        EXPECT_TRUE(installed.store.events().empty());
        handler->stop();
    }
}

class MIDIConnectionJack : public test::NetworkModelFixture {};

TEST_F(MIDIConnectionJack, AnInputConnectionHearsTheOutputOfItsIdAndJoinsItAgainAfterAReplug) {
    InstalledEventStore installed;
    auto& store = installed.store;
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    service->start();
    ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
    // A client name of its own: the device comes back under the same name.
    const std::string client = "desk-" + std::to_string(::getpid());
    const std::string port = "Out";
    auto peer = std::make_unique<MIDITestPeer>(client);
    peer->offer(port);
    std::optional<RtMidiBackend::Endpoint> offered;
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& e : service->midiOutputEndpoints())
            if (e.name.ends_with(client + ":" + port)) offered = e;
        return offered.has_value();
    }, 3s));
    EXPECT_TRUE(service->hasOutputEndpoint(offered->uniqueId));

    auto connection = makeMIDIConnection();
    connection->setMethod(MIDIConnection::Method::midiInputConnection);
    connection->setOutputEndpoint(offered->uniqueId, QString::fromStdString(offered->name));
    connection->setEnabled(true);
    std::mutex mutex;
    std::size_t heard = 0;
    MIDIActionsInputs inputs;
    inputs.showControl = [&](const MIDIShowControl&) {
        std::lock_guard lock(mutex);
        ++heard;
    };
    const auto hears = [&] {
        {
            std::lock_guard lock(mutex);
            heard = 0;
        }
        // JACK carries a new connection from one of its next cycles on.
        return spinUntil(
            [&] {
                peer->send(MIDITestPeer::showControl(0x7F, 0x01, "5"));
                return spinUntil([&] {
                    std::lock_guard lock(mutex);
                    return heard > 0;
                }, 300ms);
            },
            6s);
    };
    auto handler = MIDIConnectionHandler::make(connection, model, service, inputs);
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_FALSE(handler->isRestartRequired());
    ASSERT_TRUE(hears());
    EXPECT_FALSE(handler->isStartRequired());

    peer.reset(); // unplugged
    ASSERT_TRUE(spinUntil([&] { return !service->hasOutputEndpoint(offered->uniqueId); }, 3s));
    EXPECT_TRUE(handler->isStartRequired());
    for (int i = 0; i < 3; ++i) handler->revive();
    EXPECT_EQ(connection->info().status(),
              ConnectionStatus::disconnected(localized("COMMON_MIDI_SERVICE_DEVICE_MISSING")));
    EXPECT_EQ(connectionEvents(store, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);

    peer = std::make_unique<MIDITestPeer>(client);
    peer->offer(port);
    ASSERT_TRUE(spinUntil([&] { return service->hasOutputEndpoint(offered->uniqueId); }, 3s));
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(hears()) << "the input was not joined to the output again";
    EXPECT_FALSE(handler->isStartRequired());
    handler->stop();
}

// Linux MIDI keeps no id for a port: the virtual input's identity is the one
// the show stores, whatever the input is called, and a restart keeps it.
class MIDIConnectionIdentity : public test::NetworkModelFixture {};

TEST_F(MIDIConnectionIdentity, TheVirtualInputKeepsTheStoredIdThroughRestartsAndRenames) {
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    service->start();
    ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
    const std::string pid = std::to_string(::getpid());
    const auto virtualInput = [](const std::string& name, std::optional<std::int32_t> stored) {
        auto connection = makeMIDIConnection();
        connection->info().setName(QString::fromStdString(name));
        connection->setMethod(MIDIConnection::Method::midiInput);
        connection->setMidiInputIdentifier(stored);
        connection->setEnabled(true);
        return connection;
    };
    constexpr std::int32_t stored = 424242;
    auto stage = virtualInput("Stage " + pid, stored);
    auto handler = MIDIConnectionHandler::make(stage, model, service, {});
    handler->start();
    ASSERT_EQ(stage->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(stage->midiInputIdentifier(), stored);
    EXPECT_EQ(service->managedInputUniqueId(midiInputTag(*handler)), stored);

    // Renamed: the input is made again under the new name, as the same input.
    const std::string renamed = "Stage left " + pid;
    stage->info().setName(QString::fromStdString(renamed));
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_EQ(stage->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(stage->midiInputIdentifier(), stored);
    EXPECT_EQ(service->managedInputUniqueId(midiInputTag(*handler)), stored);
    MIDITestPeer peer;
    EXPECT_TRUE(peer.connect(renamed)) << "no input of the new name";

    // A second connection that holds the same id (a copied show file) gets an
    // identity of its own, and the show is given it to keep.
    auto copy = virtualInput("Stage copy " + pid, stored);
    auto copyHandler = MIDIConnectionHandler::make(copy, model, service, {});
    copyHandler->start();
    ASSERT_EQ(copy->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(copy->midiInputIdentifier());
    EXPECT_NE(*copy->midiInputIdentifier(), stored);
    EXPECT_NE(*copy->midiInputIdentifier(), 0);
    EXPECT_EQ(service->managedInputUniqueId(midiInputTag(*copyHandler)), copy->midiInputIdentifier());

    // A connection that never had one is given one, which its next start keeps.
    auto fresh = virtualInput("Stage new " + pid, std::nullopt);
    auto freshHandler = MIDIConnectionHandler::make(fresh, model, service, {});
    freshHandler->start();
    ASSERT_TRUE(fresh->midiInputIdentifier());
    const auto given = *fresh->midiInputIdentifier();
    EXPECT_NE(given, stored);
    freshHandler->restart();
    EXPECT_EQ(fresh->midiInputIdentifier(), given);
    for (const auto& h : {handler, copyHandler, freshHandler}) h->stop();
    EXPECT_FALSE(service->managedInputUniqueId(midiInputTag(*handler)));
}

TEST(MIDIConnectionFilter, PassesAsTheDeviceFormatAndCommandSay) {
    struct Case {
        MIDIConnectionMSC filter;
        std::uint8_t device, format;
        MSCCommand command;
        bool passes;
    };
    const Case cases[] = {
        {{}, 9, 0x01, MSCCommand::go, true},
        {{3, 0xFF, MSCCommand::all}, 3, 0x01, MSCCommand::go, true},
        {{3, 0xFF, MSCCommand::all}, 4, 0x01, MSCCommand::go, false},
        {{0x7F, 0xFF, MSCCommand::all}, 4, 0x01, MSCCommand::go, false},
        {{0x7F, 0xFF, MSCCommand::all}, 0x7F, 0x01, MSCCommand::go, true},
        {{0xFF, 0x7F, MSCCommand::all}, 1, 0x01, MSCCommand::go, false},
        {{0xFF, 0x7F, MSCCommand::all}, 1, 0x7F, MSCCommand::go, true},
        {{0xFF, 0xFF, MSCCommand::stop}, 1, 0x01, MSCCommand::go, false},
        {{0xFF, 0xFF, MSCCommand::none}, 1, 0x01, MSCCommand::go, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.filter.passes(test.device, test.format, test.command), test.passes)
            << int(test.filter.deviceId) << "/" << int(test.device);
    }
}

TEST(MIDIConnectionSettings, ADuplicateIsDisabledWithTheSameSettings) {
    auto original = makeMIDIConnection();
    original->info().setName("Desk");
    original->setEnabled(true);
    original->setOutputEndpoint(RtMidiBackend::uniqueIdFor("desk:out"), "desk:out");
    original->setTimecodeActionsObserved(true);
    auto copy = makeMIDIConnection();
    copy->copySettings(*original);
    EXPECT_NE(copy->id(), original->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), "Desk");
    EXPECT_EQ(copy->outputEndpoint(), "desk:out");
    EXPECT_TRUE(copy->timecodeActionsObserved());
}

} // namespace
} // namespace kestrin
