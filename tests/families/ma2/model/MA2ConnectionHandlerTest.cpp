// The grandMA2 handler against a stand-in console inside the test namespace
// (datagrams from en-kt0 to en-kt1): status, events and log lines, what the cue and
// elapsed widgets and the MIDI actions are handed, the device filter,
// hostile datagrams at flood rate (dropped without a word), a console faster
// than the widgets, the refresh, restarts, failed starts and a disabled
// connection.
#include "families/ma2/model/MA2ConnectionHandler.h"

#include "families/ma2/model/MA2ConsoleSender.h"
#include "families/ma2/model/WidgetMA2Handlers.h"
#include "models/network/cuefeed/WidgetTurns.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <future>
#include <mutex>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma2_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using test::MA2ConsoleSender;
using test::spinFor;
using test::spinUntil;
using O = WidgetMA2ObserveExecutors;

// The address of the receiving interface: the console sends to it, and the failed-start test binds
// it first to make the port unavailable.
constexpr const char* kt1 = "192.0.2.2";

// One update as a widget got it, reduced to the values the tests compare.
struct Pushed {
    QString number;
    MSCCommand command;
    std::optional<MA2Executor> executor;
};

// Its data says which executors the widget follows, and the handler chooses by that what to push.
// Each push is kept in order, so a test can check both what arrived and what did not.
class FakeCueWidget : public WidgetMA2CueFeed {
public:
    explicit FakeCueWidget(WidgetMA2CueData data) : data_(data) {}
    WidgetMA2CueData ma2Data() const override { return data_; }
    void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) override {
        pushes.add({cue.number, cue.command, executor});
    }
    std::vector<QString> numbers() const {
        std::vector<QString> out;
        for (const auto& p : pushes.all()) out.push_back(p.number);
        return out;
    }
    test::RecordedUpdates<Pushed> pushes;

private:
    WidgetMA2CueData data_;
};

// An elapsed widget is fed in two ways, kept apart here: update() for a cue as it comes, and
// setElapsedState() for the handler's kept state, handed over by a refresh or after a backlog.
class FakeElapsedWidget : public WidgetMA2ElapsedFeed {
public:
    explicit FakeElapsedWidget(WidgetMA2CueData data) : data_(data) {}
    WidgetMA2CueData ma2Data() const override { return data_; }
    void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) override {
        pushes.add({cue.number, cue.command, executor});
    }
    void setElapsedState(const MA2ElapsedState& state) override { states.add(state); }
    test::RecordedUpdates<Pushed> pushes;
    test::RecordedUpdates<MA2ElapsedState> states;

private:
    WidgetMA2CueData data_;
};

// The handler works on its own queue and pushes to the widgets on the feeds' queue, while the
// tests look on from a third thread. Hence the pattern throughout: send, wait until a count is
// reached, drain both queues, then compare.
class MA2HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the handler is made, because making one can already post an event, as
        // the MIDI input test shows.
        EventStore::install(&events);
        port = test::freeUdpPort();
        connection = makeMA2Connection();
        connection->info().setName(QStringLiteral("Console"));
        connection->setInterface(QStringLiteral("en-kt1"));
        connection->setPort(port);
        connection->setEnabled(true);
        feeds->add(connection->id(), allCues);
        feeds->add(connection->id(), mainCues);
        feeds->add(connection->id(), executor5Cues);
        feeds->add(connection->id(), allElapsed);
        // A feed under a random connection id, which must stay empty whatever the console sends.
        feeds->add(QUuid::createUuid(), otherConnection);
        MA2ActionsInputs inputs;
        // The callback writes to the fixture from the handler's side while the tests read, so the
        // list is locked. It also holds a bare pointer to the fixture, which TearDown has to
        // outlast.
        inputs.showControl = [this](const MIDIShowControl& m) {
            std::lock_guard lock(mutex);
            forwarded.push_back(m);
        };
        handler = MA2ConnectionHandler::make(connection, &model, nullptr, feeds, inputs);
        // apply() goes through the model, which can pass new settings on only to handlers it has
        // been given.
        model.setHandlers(ConnectionKind::ma2, {handler});
        // Taken after the handler is made, so that only lines from the test itself are counted.
        linesBefore = test::appLines().size();
    }
    void TearDown() override {
        handler->stop();
        // What the queue still forwards is done before the fixture's lists go.
        drain();
        // The model shares ownership of the handler, so its reference has to go too before the
        // reset below can release it.
        model.setHandlers(ConnectionKind::ma2, {});
        handler.reset();
        // Releasing the handler may leave work behind; the pause and the second drain let it run
        // while the event store is still installed.
        spinFor(50ms);
        drain();
        EventStore::install(nullptr);
    }
    void apply() { model.applyConnectionSettings(connection); }
    // The order matters: work on the handler's queue adds turns to the feeds' queue, so draining
    // the feeds first would miss them. Datagrams still in the socket are not covered, which is why
    // the tests wait for counts as well.
    void drain() {
        MA2ConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    // Sent again until the count reaches updates.
    bool sendUntil(const std::string& datagram, const std::function<std::size_t()>& count, std::size_t updates) {
        // UDP promises no delivery, so the datagram is repeated until its effect shows or three
        // seconds pass. Several copies may arrive, so counts that include repeats are compared
        // with "at least". The count is a total since the fixture began, not since this call.
        return spinUntil([&] {
            console.send(kt1, port, datagram);
            drain();
            return count() >= updates;
        }, 3000ms);
    }
    std::size_t forwardedCount() {
        std::lock_guard lock(mutex);
        return forwarded.size();
    }
    std::vector<std::uint8_t> forwardedDevices() {
        std::lock_guard lock(mutex);
        std::vector<std::uint8_t> out;
        for (const auto& m : forwarded) out.push_back(m.deviceId);
        return out;
    }
    // The store gives the newest event first; inserting each key at the front turns the list into
    // the order of posting, which the expectations are written in.
    std::vector<std::string> eventKeys() const {
        std::vector<std::string> keys;
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeCueWidget> allCues = std::make_shared<FakeCueWidget>(WidgetMA2CueData{O::all, 1, 1});
    std::shared_ptr<FakeCueWidget> mainCues = std::make_shared<FakeCueWidget>(WidgetMA2CueData{O::master, 1, 1});
    // Executor 5 on page 1, the one a console writes as "5.1".
    std::shared_ptr<FakeCueWidget> executor5Cues =
        std::make_shared<FakeCueWidget>(WidgetMA2CueData{O::executorPage, 5, 1});
    std::shared_ptr<FakeElapsedWidget> allElapsed = std::make_shared<FakeElapsedWidget>(WidgetMA2CueData{O::all, 1, 1});
    std::shared_ptr<FakeCueWidget> otherConnection = std::make_shared<FakeCueWidget>(WidgetMA2CueData{O::all, 1, 1});
    MA2ConsoleSender console;
    std::shared_ptr<MA2Connection> connection;
    std::shared_ptr<MA2ConnectionHandler> handler;
    std::uint16_t port = 0;
    std::size_t linesBefore = 0;
    // Members are destroyed in reverse order, so the mutex and the list go before the handler that
    // may still call back into them. TearDown therefore releases the handler explicitly.
    std::mutex mutex;
    std::vector<MIDIShowControl> forwarded;
};

TEST_F(MA2HandlerTest, CuesSentToTheInterfaceReachTheWidgetsOfTheirExecutorsAndTheActions) {
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    // Events are posted later than the status changes: the status can be read straight after
    // start(), the event has to be waited for.
    EXPECT_TRUE(spinUntil([&] { return eventKeys() == std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"}; }));
    EXPECT_EQ(test::appLinesSince(linesBefore, "Listening for grandMA2 using UDP").size(), 1u);

    // A GO that names no executor counts for the main one, so it reaches the widgets following the
    // main executor or all of them, but not the one on executor 5.
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("3"), [&] { return mainCues->pushes.all().size(); }, 1));
    const auto onExecutor5 =
        MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 1, 1, MA2ConsoleSender::cueOn("12.5", "5.1")));
    ASSERT_TRUE(sendUntil(onExecutor5, [&] { return executor5Cues->pushes.all().size(); }, 1));
    drain();
    // Exactly one entry, even if sendUntil had to send several copies: a cue widget is not handed
    // the same cue twice in a row.
    EXPECT_EQ(mainCues->numbers(), std::vector<QString>{QStringLiteral("3")});
    ASSERT_EQ(executor5Cues->pushes.all().size(), 1u);
    // The page comes first in MA2Executor, so the text "5.1" is read as {1, 5}.
    EXPECT_EQ(executor5Cues->pushes.all()[0].executor, (MA2Executor{1, 5}));
    EXPECT_EQ(allCues->numbers(), (std::vector<QString>{QStringLiteral("3"), QStringLiteral("12.5")}));
    // Every GO starts the elapsed widget again, repeats included.
    EXPECT_GE(allElapsed->pushes.all().size(), 2u);
    EXPECT_TRUE(otherConnection->pushes.all().empty());
    EXPECT_GE(forwardedCount(), 2u);
    EXPECT_TRUE(handler->hasReceivedData());
}

TEST_F(MA2HandlerTest, TheDeviceFilterGuardsTheWidgetsAndTheActions) {
    connection->setMSC({MSCDeviceID::device(4)});
    apply();
    handler->start();
    drain();
    // Device 3 is neither shown nor forwarded; all-call passes.
    console.send(kt1, port, MA2ConsoleSender::go("1", 3));
    // Sent after the cue of device 3, so once this one is shown the earlier one has had its turn.
    // Had it passed the filter, "1" would stand before "2" in the list checked below.
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("2", 0x7F), [&] { return mainCues->pushes.all().size(); }, 1));
    // A sound GO and a SET of device 4: not processed, still forwarded.
    const auto sound = MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(4, 0x10, 1, MA2ConsoleSender::text("9")));
    const auto set = MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(4, 0x01, 0x06, {1, 0, 0, 0}));
    // The all-call GO has already been forwarded an unknown number of times, so the two new
    // messages are counted from here.
    const auto before = forwardedCount();
    ASSERT_TRUE(spinUntil([&] {
        console.send(kt1, port, sound);
        console.send(kt1, port, set);
        drain();
        return forwardedCount() >= before + 2;
    }, 3s));
    drain();
    // Still only the all-call cue: the sound GO carried the text "9", which would show here if it
    // had been processed.
    EXPECT_EQ(mainCues->numbers(), std::vector<QString>{QStringLiteral("2")});
    for (const auto device : forwardedDevices()) EXPECT_NE(device, 3);
    // The filter set to all lets device 3 in.
    connection->setMSC({MSCDeviceID::all()});
    apply();
    // The total of 2 is cue "2" from before and cue "5" now.
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("5", 3), [&] { return mainCues->pushes.all().size(); }, 2));
}

TEST_F(MA2HandlerTest, HostileDatagramsAreDroppedSilentlyAndChangeNothing) {
    handler->start();
    // The connected event arrives late; without this wait it could fall into the flood and spoil
    // the count taken before it.
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() == 1; }));
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("7"), [&] { return mainCues->pushes.all().size(); }, 1));
    const auto linesBeforeFlood = test::appLines().size();
    const auto eventsBeforeFlood = eventKeys().size();
    // The altered datagrams are built from a valid cue "8", a number no valid datagram of this
    // test uses, so one that slipped through would be seen in the widget's list.
    std::string wrongHeader = MA2ConsoleSender::go("8");
    wrongHeader[0] = 'X';
    std::string wrongLength = MA2ConsoleSender::go("8");
    // The stated length no longer matches the size of the datagram, while the rest stays valid.
    wrongLength[8] = 0x01;
    const std::vector<std::string> hostile{
        wrongHeader, wrongLength, std::string(5, 'G'),
        MA2ConsoleSender::datagram({0xF0, 0x7F, 1, 2, 1, 1, 0x38}), // truncated: no F7
        MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 1, 1, std::vector<std::uint8_t>(2000, 0x38))),
        MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 0x0F, 1, MA2ConsoleSender::text("8"))),
    };
    // 10,000 in about a second; the socket drops what a slow reader leaves,
    // so only part is sure to arrive.
    for (int i = 0; i < 10000; ++i) {
        // The six kinds take turns, so each is sent at least 1,666 times and a loss in the socket
        // does not single one out.
        console.send(kt1, port, hostile[std::size_t(i) % hostile.size()]);
        if (i % 100 == 99) std::this_thread::sleep_for(10ms);
    }
    // Only 200 of the 10,000 have to be counted as refused, which leaves a wide margin for what
    // the socket drops.
    ASSERT_TRUE(spinUntil([&] { return handler->refusedCount() >= 200; }, 10s));
    drain();
    EXPECT_EQ(mainCues->numbers(), std::vector<QString>{QStringLiteral("7")});
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    // The widget's list shows that nothing was pushed; this shows that the kept state, which a
    // refresh would push, was not changed either.
    EXPECT_EQ(handler->state().mainExecutorCue()->number, QStringLiteral("7"));
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("9"), [&] { return mainCues->pushes.all().size(); }, 2));
    // Nothing is logged or posted for them, neither while they come nor at
    // the stop, which tells only that the socket stopped listening.
    EXPECT_EQ(test::appLines().size(), linesBeforeFlood) << test::appLines().back();
    EXPECT_EQ(eventKeys().size(), eventsBeforeFlood);
    handler->stop();
    drain();
    spinFor(200ms);
    const auto lines = test::appLines();
    // The loop starts at the count from before the flood, so a late line about a refused datagram
    // would be caught too.
    for (std::size_t i = linesBeforeFlood; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("Stop listening for grandMA2"), std::string::npos) << lines[i];
}

TEST_F(MA2HandlerTest, ARefreshPushesTheKeptStateAgain) {
    handler->start();
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("1"), [&] { return allElapsed->pushes.all().size(); }, 1));
    // Two different cues are needed: previousTime, checked below, exists only once a cue has
    // followed another.
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("2"), [&] { return allCues->pushes.all().size(); }, 2));
    const auto cuesBefore = allCues->pushes.all().size();
    handler->refreshWidgets();
    // A refresh hands the elapsed widget its state through setElapsedState(), a list the cues sent
    // so far have not been used to check.
    ASSERT_TRUE(spinUntil([&] { drain(); return allElapsed->states.all().size() >= 1; }, 2s));
    drain();
    const auto state = allElapsed->states.all().back();
    EXPECT_EQ(state.mode, O::all);
    EXPECT_TRUE(state.lastCue);
    ASSERT_TRUE(state.previousTime);
    EXPECT_GE(*state.previousTime, 0.0);
    // The cue widget following every executor gets only the newest cue.
    ASSERT_EQ(allCues->pushes.all().size(), cuesBefore + 1);
    EXPECT_EQ(allCues->pushes.all().back().number, QStringLiteral("2"));
}

// A console faster than the widgets draw: the turns waiting for them stay
// bounded, every message still reaches the actions and the kept state, and
// once the widgets have room they are handed that state.
TEST_F(MA2HandlerTest, AConsoleFasterThanTheWidgetsLeavesABoundedBacklogAndTheWidgetsEndOnItsState) {
    handler->start();
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("1"), [&] { return allCues->pushes.all().size(); }, 1));
    drain();
    const auto cuesBefore = allCues->pushes.all().size();
    const auto elapsedBefore = allElapsed->pushes.all().size();
    const auto forwardedBefore = forwardedCount();
    // The widgets' queue held up until every message has been read.
    std::promise<void> open;
    // Until the gate opens, drain() must not be called, since it would wait on this blocked queue
    // forever; the burst therefore waits on the forwarded count alone. If an assertion leaves the
    // test early, destroying the promise also ends the wait, so TearDown can still drain.
    feeds->queue()->async([gate = open.get_future().share()] { gate.wait(); });
    constexpr int burst = 600;
    constexpr int executors = 20;
    // The burst uses the numbers 2 to 601, each once, so none is a repeat and none equals the cue
    // "1" sent before.
    const auto cue = [](int i) { return std::to_string(i + 2); };
    for (int i = 0; i < burst; ++i) {
        // Spreads the cues over executors 1 to 20 of page 1, 30 cues for each; i = 4 gives "5.1".
        const auto on = std::to_string(i % executors + 1) + ".1";
        console.send(kt1, port,
                     MA2ConsoleSender::datagram(MA2ConsoleSender::showControl(1, 1, 1, MA2ConsoleSender::cueOn(cue(i), on))));
        // In steps the socket's buffer holds.
        if (i % 50 == 49) {
            // At i = 49 this waits for 50 messages, at i = 99 for 100, and so on. Sending without
            // the pauses could overflow the socket, and a lost message would break the exact
            // counts below.
            ASSERT_TRUE(spinUntil([&] { return forwardedCount() >= forwardedBefore + std::size_t(i + 1); }, 3s)) << i;
        }
    }
    // The wait above ends when the last message is forwarded; this lets the handler finish with
    // that message before its state is read.
    MA2ConnectionHandler::queue()->sync([] {});
    EXPECT_EQ(forwardedCount(), forwardedBefore + burst) << "every message reached the actions";
    // 1 + 1 + 2 * 20 = 42 entries: the kept state grows with the number of executors, not with the
    // 600 messages.
    EXPECT_EQ(handler->state().cueFeeds().size(), std::size_t(1 + 1 + 2 * executors)) << "and the kept state";
    open.set_value();
    const auto last = QString::fromStdString(cue(burst - 1));
    EXPECT_TRUE(spinUntil([&] {
        drain();
        const auto pushes = allCues->pushes.all();
        return pushes.size() > cuesBefore && pushes.back().number == last;
    }, 3s)) << "the widgets ended on " << allCues->numbers().back().toStdString();
    // Time for turns still under way, so that the upper limits below are checked against the final
    // counts.
    spinFor(300ms);
    drain();
    // The turns that may wait, and one more for the kept state handed over at the end. The elapsed
    // widget's limit below also allows one for each executor.
    EXPECT_LE(allCues->pushes.all().size() - cuesBefore, WidgetTurns::maximumWaiting + 1) << "turns that waited";
    EXPECT_LE(allElapsed->pushes.all().size() - elapsedBefore, WidgetTurns::maximumWaiting + executors + 1);
    // The widget of executor 5 ends on the last cue sent there, and the
    // elapsed widget on the kept state.
    const auto onFive = executor5Cues->pushes.all();
    ASSERT_FALSE(onFive.empty());
    // The last cue for executor 5 is at i = 600 - 20 + 4 = 584, since 584 % 20 + 1 = 5, and its
    // number is 586.
    EXPECT_EQ(onFive.back().number, QString::fromStdString(cue(burst - executors + 4)));
    ASSERT_FALSE(allElapsed->states.all().empty());
    // The last message, i = 599, went to executor 599 % 20 + 1 = 20 on page 1.
    EXPECT_EQ(allElapsed->states.all().back().lastExecutor, (MA2Executor{1, executors}));
}

TEST_F(MA2HandlerTest, ARestartOnANewPortListensThereAndADisabledConnectionTakesNothing) {
    handler->start();
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("1"), [&] { return mainCues->pushes.all().size(); }, 1));
    const auto newPort = test::freeUdpPort();
    connection->setPort(newPort);
    // Changing the port does not touch the open socket; the handler only sees that its settings
    // differ, and apply() carries out the restart.
    EXPECT_TRUE(handler->isRestartRequired());
    apply();
    EXPECT_EQ(handler->boundPort(), newPort);
    // sendUntil sends to the fixture's port, so it has to follow the connection.
    port = newPort;
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("2"), [&] { return mainCues->pushes.all().size(); }, 2));
    spinFor(200ms);
    // The restart posts a second connected event and no disconnected one between the two.
    EXPECT_EQ(eventKeys(), (std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED",
                                                     "EVENT_MESSAGE_CONNECTION_CONNECTED"}));

    connection->setEnabled(false);
    EXPECT_TRUE(handler->isStopRequired());
    apply();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isListening());
    spinFor(200ms);
    EXPECT_EQ(eventKeys().size(), 2u) << "the close of a disabled connection posts nothing";
}

TEST_F(MA2HandlerTest, AFailedStartIsReportedOnceAndAPortNoSocketTakesIsRefused) {
    asio::io_context io;
    // Holds the very address and port the handler wants, so its bind fails.
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::make_address(kt1), port));
    handler->start();
    EXPECT_EQ(connection->info().status().statusCase(), ConnectionStatus::Case::disconnected);
    // Both calls fail on the same port for the same reason, and the checks below expect one event
    // and one log line for all three attempts.
    handler->revive();
    handler->start();
    spinFor(100ms);
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
    // One error line, its error behind "with error: ", the host in brackets.
    const auto text = connection->info().status().error().value_or(QString()).toStdString();
    const auto id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const auto failures = test::appLinesSince(linesBefore, "Disconnected from grandMA2");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("[Error]"), std::string::npos) << failures[0];
    // The error text appears twice: as the reason, and inside the printed status of the
    // connection.
    const auto expected = "[Network] Disconnected from grandMA2 with error: " + text +
                          " for connection disconnected(Optional(\"" + text + "\")) [10.0.0.0] (" + id + ")";
    // Only the end is compared, because what a log line begins with is not fixed here; the level
    // is looked for separately.
    EXPECT_TRUE(failures[0].ends_with(expected)) << failures[0] << "\n" << expected;
    holder.close();
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    handler->stop();

    auto json = connection->encode();
    // The largest UDP port is 65535. Cut to 16 bits, 70000 would become 4464, so the start has to
    // fail rather than listen on a port nobody chose.
    json["port"] = 70000;
    const auto stored = MA2Connection::decode(json);
    auto other = MA2ConnectionHandler::make(stored, &model, nullptr, feeds, {});
    other->start();
    EXPECT_EQ(stored->info().status().statusCase(), ConnectionStatus::Case::disconnected);
    EXPECT_FALSE(other->isListening());
}

TEST_F(MA2HandlerTest, AMIDIMethodWithoutTheServiceFailsOnceAndUDPComesBack) {
    handler->start();
    connection->setMethod(MA2Connection::Method::midiInput);
    EXPECT_TRUE(handler->isRestartRequired());
    // The restart closes the UDP socket before the MIDI input fails, so the handler is left with
    // neither.
    apply();
    EXPECT_FALSE(handler->isListening());
    const auto status = connection->info().status();
    EXPECT_EQ(status.statusCase(), ConnectionStatus::Case::disconnected);
    // Fails for the same reason again, and the event list below stays at two.
    handler->revive();
    spinFor(100ms);
    EXPECT_EQ(eventKeys(), (std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED",
                                                     "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"}));
    connection->setMethod(MA2Connection::Method::udp);
    apply();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(sendUntil(MA2ConsoleSender::go("4"), [&] { return mainCues->pushes.all().size(); }, 1));
}

// The MIDI input is added when the handler is made and by a restart; a start
// only reports one that is there. Without the MIDI service each failure is
// told once: later revivals and wakes with the same failure add nothing.
TEST_F(MA2HandlerTest, AMIDIInputIsAddedAtCreationAndARepeatedFailureIsToldOnce) {
    const auto notStarted = localized("COMMON_MIDI_SERVICE_NOT_STARTED");
    // Both MIDI methods fail for want of the service, but each words its log line differently.
    const struct {
        MA2Connection::Method method;
        const char* line;
    } cases[] = {{MA2Connection::Method::midiInput, "Unable to add input with: "},
                 {MA2Connection::Method::midiInputConnection, "Unable to add input connection to with: "}};
    for (const auto& c : cases) {
        // Both cases share the fixture's store, so each starts from an empty one.
        events.clear();
        const auto before = test::appLines().size();
        const auto lines = [&] { return test::appLinesSince(before, c.line).size(); };
        auto midi = makeMA2Connection();
        midi->info().setName(QStringLiteral("Desk"));
        midi->setMethod(c.method);
        midi->setMidiOutputIdentifier(42);
        midi->setEnabled(true);
        auto made = MA2ConnectionHandler::make(midi, &model, nullptr, feeds, {});
        spinFor(50ms);
        EXPECT_EQ(lines(), 1u) << c.line;
        EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"}) << c.line;
        // The failure at creation is logged and posted, yet the status stays as it was, and a
        // plain start does not change that either.
        EXPECT_EQ(midi->info().status(), ConnectionStatus::initialized()) << "creation leaves the status";

        made->start();
        spinFor(50ms);
        EXPECT_EQ(lines(), 1u) << c.line;
        EXPECT_EQ(eventKeys().size(), 1u) << c.line;
        EXPECT_EQ(midi->info().status(), ConnectionStatus::initialized());

        // The revival's restart gives the status its failure and tells it.
        made->revive();
        // The same failure is told a second time here because only now does it become the
        // connection's status.
        EXPECT_EQ(midi->info().status(), ConnectionStatus::disconnected(notStarted, false)) << c.line;
        EXPECT_EQ(lines(), 2u) << c.line;
        // Wakes (a stop and a start of the network) and revivals with the same failure.
        for (int i = 0; i < 3; ++i) {
            // The status keeps its failure through the stop, so each new attempt finds nothing
            // changed and adds neither a line nor an event.
            made->stop();
            made->start();
            made->revive();
        }
        spinFor(50ms);
        EXPECT_EQ(lines(), 2u) << c.line;
        EXPECT_EQ(eventKeys(), (std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR",
                                                         "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"}))
            << c.line;
        EXPECT_EQ(midi->info().status(), ConnectionStatus::disconnected(notStarted, false));
        // This handler was never given to the model and TearDown does not know it, so it is
        // stopped here, with a pause before it is destroyed.
        made->stop();
        spinFor(50ms);
    }
}

} // namespace
} // namespace ma2_connection_handler_test
} // namespace kestrin
