// The PRG connection handler against a console written from the datagram
// layout, inside the test namespace: the port of the console number, the
// group joined on the chosen interface, the cue rules the widgets see, the
// refresh of the elapsed widgets, and hostile datagrams at flood rate.
#include "families/prg/model/PRGConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MulticastSender.h"
#include "support/RecordedUpdates.h"
#include "support/peers/PRGConsolePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::appLinesSince;
using test::PRGConsoleDatagram;
using test::spinUntil;

class FakeCueWidget : public WidgetPRGCueHandler {
public:
    void update(const PRGCueProvider& cue) override { cues_.add(cue); }
    std::vector<PRGCueProvider> cues() const { return cues_.all(); }

private:
    test::RecordedUpdates<PRGCueProvider> cues_;
};

struct Elapsed {
    std::optional<PRGTime> lastCue;
    std::optional<double> previousTime;
};

class FakeElapsedWidget : public WidgetPRGElapsedHandler {
public:
    void update(const PRGCueProvider& cue) override { cues_.add(cue); }
    void setElapsed(std::optional<PRGTime> lastCue, std::optional<double> previousTime) override {
        elapsed_.add(Elapsed{lastCue, previousTime});
    }
    std::vector<PRGCueProvider> cues() const { return cues_.all(); }
    std::vector<Elapsed> elapsed() const { return elapsed_.all(); }

private:
    test::RecordedUpdates<PRGCueProvider> cues_;
    test::RecordedUpdates<Elapsed> elapsed_;
};

PRGConsoleDatagram cue(std::int32_t hundredths, std::string description, std::uint8_t options = 0) {
    PRGConsoleDatagram datagram;
    datagram.cueHundredths = hundredths;
    datagram.description = std::move(description);
    datagram.systemOptions = options;
    return datagram;
}

// Each test its own console (so its own port) and group: test programs run
// side by side and share the port space.
class PRGHandlerTest : public ::testing::Test {
protected:
    void setUpConsole(std::int64_t consoleNumber, std::string groupAddress) {
        EventStore::install(&events);
        group = std::move(groupAddress);
        connection = makePRGConnection();
        connection->info().setName(QStringLiteral("Desk"));
        connection->setInterface(QStringLiteral("en-kt0"));
        connection->setHostname(QString::fromStdString(group));
        connection->setConsoleNumber(consoleNumber);
        connection->setEnabled(true);
        feeds->add(connection->id(), cueWidget);
        feeds->add(connection->id(), elapsedWidget);
        feeds->add(QUuid::createUuid(), otherConnection);
        linesBefore = test::appLines().size();
        handler = PRGConnectionHandler::make(connection, &model, feeds);
        model.setHandlers(ConnectionKind::prg, {handler});
        handler->start();
    }
    void TearDown() override {
        if (handler) handler->stop();
        model.setHandlers(ConnectionKind::prg, {});
        handler.reset();
        test::spinFor(50ms);
        EventStore::install(nullptr);
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(connection->port()); }
    // Sent again until the cue widget has this many updates.
    bool sendUntilSeen(const PRGConsoleDatagram& datagram, std::size_t updates) {
        return spinUntil([&] {
            sender.send(group, port(), datagram.bytes());
            return cueWidget->cues().size() >= updates;
        }, 3000ms);
    }
    void drain() {
        PRGConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    test::MulticastSender sender{"192.0.2.1"}; // en-kt0
    std::shared_ptr<PRGConnection> connection;
    std::shared_ptr<PRGConnectionHandler> handler;
    std::string group;
    std::size_t linesBefore = 0;
    std::shared_ptr<FakeCueWidget> cueWidget = std::make_shared<FakeCueWidget>();
    std::shared_ptr<FakeElapsedWidget> elapsedWidget = std::make_shared<FakeElapsedWidget>();
    std::shared_ptr<FakeCueWidget> otherConnection = std::make_shared<FakeCueWidget>();
};

TEST_F(PRGHandlerTest, CueChangesReachTheWidgetsWithTheTimeOfTheirNumber) {
    setUpConsole(2, "224.168.100.12");
    EXPECT_EQ(handler->udpServer().port(), 21000);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{group}));
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Listening for PRG using UDP for connection listening (").size(), 1u);

    ASSERT_TRUE(sendUntilSeen(cue(1000, "Opening"), 1));
    drain();
    auto cues = cueWidget->cues();
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].number, QStringLiteral("10"));
    EXPECT_EQ(cues[0].label, QStringLiteral("Opening"));
    EXPECT_EQ(cues[0].holdToRun, std::optional<bool>(false));
    EXPECT_EQ(elapsedWidget->cues().size(), 1u);
    EXPECT_TRUE(otherConnection->cues().empty());
    EXPECT_FALSE(handler->state().previousTransition);
    const auto firstReceived = cues[0].received;

    // Repeats deliver nothing; hold to run on the same cue keeps its time.
    for (int i = 0; i < 5; ++i) sender.send(group, port(), cue(1000, "Opening").bytes());
    ASSERT_TRUE(sendUntilSeen(cue(1000, "Opening", 0x08), 2));
    drain();
    cues = cueWidget->cues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[1].holdToRun, std::optional<bool>(true));
    EXPECT_EQ(cues[1].received, firstReceived);
    EXPECT_EQ(cues[1].holdToRunLabel(), localized("CONNECTION_PRG_HTR_ENABLED_LABEL"));

    // A new description under the same number delivers nothing and leaves
    // the cue as it was...
    ASSERT_TRUE(spinUntil([&] {
        sender.send(group, port(), cue(1000, "Opening night", 0x08).bytes());
        const auto seen = handler->state().info;
        return seen && seen->cue.description == QStringLiteral("Opening night");
    }, 3000ms));
    drain();
    EXPECT_EQ(cueWidget->cues().size(), 2u);
    ASSERT_TRUE(handler->state().cue);
    EXPECT_EQ(handler->state().cue->label, QStringLiteral("Opening"));
    // ...and the next datagram that changes only hold to run brings it, with the same time.
    ASSERT_TRUE(sendUntilSeen(cue(1000, "Opening night"), 3));
    drain();
    ASSERT_EQ(cueWidget->cues().size(), 3u);
    EXPECT_EQ(cueWidget->cues()[2].label, QStringLiteral("Opening night"));
    EXPECT_EQ(cueWidget->cues()[2].holdToRun, std::optional<bool>(false));
    EXPECT_EQ(cueWidget->cues()[2].received, firstReceived);

    // A new number: a new time, and the cue that stood before is kept.
    ASSERT_TRUE(sendUntilSeen(cue(1050, "Storm"), 4));
    drain();
    const auto next = cueWidget->cues()[3];
    EXPECT_EQ(next.number, QStringLiteral("10.5"));
    EXPECT_GT(next.received, firstReceived);
    const auto state = handler->state();
    ASSERT_TRUE(state.previousTransition);
    EXPECT_EQ(state.previousTransition->previousCue.number, QStringLiteral("10"));
    EXPECT_EQ(state.previousTransition->previousCue.received, firstReceived);
    EXPECT_EQ(state.previousTransition->transitionedAt, next.received);
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(PRGHandlerTest, TheRefreshTellsTheElapsedWidgetsHowLongThePreviousCueStood) {
    setUpConsole(3, "224.168.100.13");
    // Before any datagram nothing is delivered.
    PRGConnectionHandler::queue()->sync([h = handler] { h->refreshWidgets(); });
    drain();
    EXPECT_TRUE(elapsedWidget->elapsed().empty());
    EXPECT_TRUE(cueWidget->cues().empty());

    ASSERT_TRUE(sendUntilSeen(cue(100, "A"), 1));
    test::spinFor(30ms);
    ASSERT_TRUE(sendUntilSeen(cue(200, "B"), 2));
    drain();
    PRGConnectionHandler::queue()->async([h = handler] { h->refreshWidgets(); });
    ASSERT_TRUE(spinUntil([&] { return cueWidget->cues().size() == 3; }));
    drain();
    ASSERT_EQ(elapsedWidget->elapsed().size(), 1u);
    const auto elapsed = elapsedWidget->elapsed()[0];
    const auto current = cueWidget->cues().back();
    EXPECT_EQ(current.number, QStringLiteral("2"));
    EXPECT_EQ(elapsed.lastCue, std::optional<PRGTime>(current.received));
    ASSERT_TRUE(elapsed.previousTime);
    EXPECT_GE(*elapsed.previousTime, 0.02);
    // The elapsed widget took the transition first, then the cue again.
    EXPECT_EQ(elapsedWidget->cues().size(), 3u);
}

TEST_F(PRGHandlerTest, ANewConsoleNumberRestartsOnItsPortAndABadOneBindsNothing) {
    setUpConsole(4, "224.168.100.14");
    connection->setConsoleNumber(5);
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_EQ(handler->udpServer().boundPort(), std::optional<std::uint16_t>(51000));
    ASSERT_TRUE(sendUntilSeen(cue(700, "Five"), 1));

    // A stored negative number gives no port: refused, reported once, never narrowed.
    connection->setConsoleNumber(-3);
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_FALSE(handler->udpServer().isListening());
    EXPECT_EQ(connection->info().status().statusCase(), ConnectionStatus::Case::disconnected);
    handler->restart();
    EXPECT_EQ(appLinesSince(linesBefore, "Disconnected from PRG with error").size(), 1u);
}

// A port another program holds: the connection shows, logs and posts the
// socket's own error, not words of ours.
TEST_F(PRGHandlerTest, APortHeldElsewhereShowsTheSocketsOwnError) {
    setUpConsole(11, "224.168.100.21");
    handler->stop();
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port());
    // Free once the handler's queue has closed its socket.
    ASSERT_TRUE(spinUntil([&] { return ::bind(other, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0; }));
    handler->start();
    const QString error = QStringLiteral("Address already in use");
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(error, false));
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Disconnected from PRG with error Address already in use").size(), 1u);
    EXPECT_TRUE(spinUntil([&] {
        return std::any_of(events.events().begin(), events.events().end(), [](const AppEvent& event) {
            return event.message.resolved() == QStringLiteral("Desk disconnected: Address already in use");
        });
    }));
    ::close(other);
}

// A widget that takes a while for each cue (a millisecond unless told), far
// slower than a flood.
class SlowCueWidget : public WidgetPRGCueHandler {
public:
    explicit SlowCueWidget(std::chrono::milliseconds delay = 1ms) : delay_(delay) {}
    void update(const PRGCueProvider& cue) override {
        std::this_thread::sleep_for(delay_);
        std::lock_guard lock(mutex_);
        ++count_;
        last_ = cue;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    std::optional<PRGCueProvider> last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    const std::chrono::milliseconds delay_;
    mutable std::mutex mutex_;
    std::size_t count_ = 0;
    std::optional<PRGCueProvider> last_;
};

// A console faster than the widgets draw: the turns waiting for them stay
// bounded, the datagrams beyond are refused and told, and the widgets end on
// the cue the handler holds.
TEST_F(PRGHandlerTest, AConsoleFasterThanTheWidgetsLeavesABoundedBacklog) {
    setUpConsole(8, "224.168.100.18");
    const auto slow = std::make_shared<SlowCueWidget>();
    feeds->add(connection->id(), slow);
    std::vector<std::string> cues;
    for (int i = 0; i < 200; ++i) cues.push_back(cue(100 + i, "Cue " + std::to_string(i)).bytes());
    constexpr int total = 20000;
    ASSERT_TRUE(sender.flood(group, port(), cues, total));
    // Everything that arrived has been taken or refused.
    ASSERT_TRUE(test::countSettles([&] {
        PRGConnectionHandler::queue()->sync([] {});
        return handler->refusedDatagramCount() + slow->count();
    }, total));
    PRGConnectionHandler::queue()->sync([] {});
    const auto drawn = slow->count();
    feeds->queue()->sync([] {});
    EXPECT_LE(slow->count() - drawn, WidgetTurns::maximumWaiting) << "turns that waited for the widgets";
    EXPECT_GT(handler->refusedDatagramCount(), 0u);
    EXPECT_FALSE(appLinesSince(linesBefore, "Dropped a datagram of PRG from 192.0.2.1 (the widgets are behind)").empty());
    const auto state = handler->state();
    ASSERT_TRUE(state.cue && slow->last());
    EXPECT_EQ(slow->last()->number, state.cue->number);
}

// A console's burst of cue changes while the widgets are behind: what
// comes between is dropped, but the widgets still end on the last cue sent.
TEST_F(PRGHandlerTest, ABurstWhileTheWidgetsAreBehindEndsOnItsLastCue) {
    setUpConsole(9, "224.168.100.19");
    const auto slow = std::make_shared<SlowCueWidget>(5ms);
    feeds->add(connection->id(), slow);
    constexpr int burst = 150;
    for (int i = 0; i < burst; ++i) sender.send(group, port(), cue(100 + i, "Cue " + std::to_string(i)).bytes());
    const QString last = QStringLiteral("Cue %1").arg(burst - 1);
    EXPECT_TRUE(spinUntil([&] { return slow->last() && slow->last()->label == last; }, 5000ms))
        << "the widgets ended on " << (slow->last() ? slow->last()->label.toStdString() : "nothing");
    ASSERT_TRUE(handler->state().cue);
    EXPECT_EQ(handler->state().cue->label, last);
    EXPECT_GT(handler->refusedDatagramCount(), 0u) << "the widgets were not behind";
}

// The transport lines name the connection by its status as it stands when
// they are written, in the form log lines give it.
TEST_F(PRGHandlerTest, TheTransportLinesCarryTheStatusAndTheIdInFull) {
    setUpConsole(7, "224.168.100.17");
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Listening for PRG using UDP for connection listening (" + id + ")")
                  .size(),
              1u);

    // A close without error while enabled.
    handler->udpServer().close();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(std::nullopt, false); }));
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Stop listening for PRG for connection disconnected(nil) (" + id + ")")
                  .size(),
              1u);

    // A number that gives no port: the error line, with the text in the status too.
    connection->setConsoleNumber(-3);
    handler->restart();
    const auto error = connection->info().status().error();
    ASSERT_TRUE(error);
    const std::string text = error->toStdString();
    EXPECT_EQ(appLinesSince(linesBefore, "[Network] Disconnected from PRG with error " + text +
                                             " for connection disconnected(Optional(\"" + text + "\")) [" + group +
                                             "] (" + id + ")")
                  .size(),
              1u);
}

TEST_F(PRGHandlerTest, AFloodOfBadDatagramsLeavesTheLastGoodCueAndFewLines) {
    setUpConsole(6, "224.168.100.16");
    ASSERT_TRUE(sendUntilSeen(cue(1200, "Good"), 1));
    drain();
    const auto good = handler->state();

    PRGConsoleDatagram cut = cue(1300, "Cut");
    cut.length = 141;
    PRGConsoleDatagram badText = cue(1300, "\xFF\xFE");
    const std::vector<std::string> hostile = {std::string(), std::string(138, 'x'), cut.bytes(), badText.bytes()};
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood(group, port(), hostile, total));
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    const auto refused = handler->refusedDatagramCount();
    EXPECT_GE(refused, static_cast<std::uint64_t>(total / 10));
    EXPECT_EQ(handler->state().info, good.info);
    drain();
    EXPECT_EQ(cueWidget->cues().size(), 1u);

    handler->stop();
    PRGConnectionHandler::queue()->sync([] {});
    // One reason ("wrong shape"), one host: one line in full, repeats summarised.
    EXPECT_EQ(appLinesSince(linesBefore, "Dropped a datagram of PRG from 192.0.2.1").size(), 1u);
    const auto summaries = appLinesSince(linesBefore, " more datagrams of PRG dropped (");
    EXPECT_LE(summaries.size(), 8u);
    EXPECT_GE(summaries.size(), 1u);
}

} // namespace
} // namespace kestrin
