// The grandMA3 handler against an independent OSC sender (liblo's oscsend)
// inside the test namespace: status, events and log lines, what the cue,
// elapsed and master widgets and the OSC actions are handed, the prefix,
// the version, hostile messages at flood rate, a console faster than the
// widgets and the refresh.
#include "families/ma3/model/MA3ConnectionHandler.h"

#include "families/ma3/model/WidgetMA3Handlers.h"
#include "models/network/cuefeed/WidgetTurns.h"
#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "support/ChildProcess.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/write.hpp>

#include <future>
#include <mutex>
#include <thread>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma3_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using P = WidgetMA3ObserveDataPools;
using Q = WidgetMA3ObserveSequences;

constexpr const char* kt1 = "192.0.2.2";

class FakeCueWidget : public WidgetMA3CueFeed {
public:
    explicit FakeCueWidget(WidgetMA3CueData data) : data_(data) {}
    WidgetMA3CueData ma3Data() const override { return data_; }
    void update(std::int64_t, std::int64_t, const std::optional<MA3Sequence>& state) override { pushes.add(state); }
    test::RecordedUpdates<std::optional<MA3Sequence>> pushes;

private:
    WidgetMA3CueData data_;
};

class FakeElapsedWidget : public WidgetMA3ElapsedFeed {
public:
    WidgetMA3CueData ma3Data() const override { return {P::all, 1, Q::all, 1, std::nullopt}; }
    void update(std::int64_t, std::int64_t, const MA3ElapsedCue& cue) override { pushes.add(cue); }
    void setElapsedState(const MA3ElapsedState& state) override { states.add(state); }
    test::RecordedUpdates<MA3ElapsedCue> pushes;
    test::RecordedUpdates<MA3ElapsedState> states;
};

class FakeMasterWidget : public WidgetMA3MasterFeed {
public:
    WidgetMA3MasterData ma3Data() const override {
        return {std::nullopt, {MA3MasterType::grand, MA3GrandMaster::master, std::nullopt}};
    }
    void update(const MA3MasterAddress&, const MA3Master& master) override { pushes.add(master); }
    test::RecordedUpdates<MA3Master> pushes;
};

class MA3HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        port = test::freeUdpPort();
        connection = makeMA3Connection();
        connection->info().setName(QStringLiteral("Desk"));
        connection->setInterface(QStringLiteral("en-kt1"));
        connection->setPort(port);
        connection->setVersion(MA3Version::v250_X);
        connection->setEnabled(true);
        feeds->add(connection->id(), sequence3);
        feeds->add(connection->id(), elapsed);
        feeds->add(connection->id(), master);
        feeds->add(QUuid::createUuid(), otherConnection);
        MA3ActionsInputs inputs;
        inputs.oscActions = [this](OSCMessage m) {
            std::lock_guard lock(mutex);
            forwarded.push_back(m.address);
        };
        handler = MA3ConnectionHandler::make(connection, &model, feeds, inputs);
        model.setHandlers(ConnectionKind::ma3, {handler});
        linesBefore = test::appLines().size();
    }
    void TearDown() override {
        handler->stop();
        model.setHandlers(ConnectionKind::ma3, {});
        handler.reset();
        spinFor(50ms);
        EventStore::install(nullptr);
    }
    void drain() {
        MA3ConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    void oscsend(std::vector<std::string> message) {
        std::vector<std::string> args{"oscsend", kt1, std::to_string(port)};
        args.insert(args.end(), message.begin(), message.end());
        ASSERT_EQ(test::runProgram(args).exitCode, 0) << "oscsend (liblo-tools) must be installed";
    }
    // Sent again until the count reaches the wanted number (UDP may drop one).
    bool sendUntil(const std::vector<std::string>& message, const std::function<std::size_t()>& count,
                   std::size_t wanted) {
        return spinUntil([&] {
            oscsend(message);
            drain();
            return count() >= wanted;
        }, 5000ms);
    }
    std::vector<std::string> forwardedAddresses() {
        std::lock_guard lock(mutex);
        return forwarded;
    }
    std::vector<std::string> eventKeys() const {
        std::vector<std::string> keys;
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeCueWidget> sequence3 =
        std::make_shared<FakeCueWidget>(WidgetMA3CueData{P::pool, 1, Q::sequence, 3, std::nullopt});
    std::shared_ptr<FakeCueWidget> otherConnection =
        std::make_shared<FakeCueWidget>(WidgetMA3CueData{P::all, 1, Q::all, 1, std::nullopt});
    std::shared_ptr<FakeElapsedWidget> elapsed = std::make_shared<FakeElapsedWidget>();
    std::shared_ptr<FakeMasterWidget> master = std::make_shared<FakeMasterWidget>();
    std::shared_ptr<MA3Connection> connection;
    std::shared_ptr<MA3ConnectionHandler> handler;
    std::uint16_t port = 0;
    std::size_t linesBefore = 0;
    std::mutex mutex;
    std::vector<std::string> forwarded;
};

TEST_F(MA3HandlerTest, ConsoleMessagesReachTheirWidgetsAndTheActions) {
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    EXPECT_TRUE(spinUntil([&] { return eventKeys() == std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"}; }));
    const auto id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_EQ(test::appLinesSince(linesBefore, "[grandMA3] Listening over UDP for connection listening (" + id + ")")
                  .size(),
              1u);

    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go+", "1", "Main;3 <i>Intro</i>"},
                          [&] { return sequence3->pushes.all().size(); }, 1));
    const auto state = sequence3->pushes.all().front();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->cueInfo, QStringLiteral("Main;3 <i>Intro</i>"));
    ASSERT_FALSE(elapsed->pushes.all().empty());
    EXPECT_TRUE(elapsed->pushes.all().front().isStart);
    EXPECT_TRUE(otherConnection->pushes.all().empty());

    ASSERT_TRUE(sendUntil({"/14.13.2.1", "sif", "FaderMaster", "3", "55.5"}, [&] { return master->pushes.all().size(); },
                          1));
    EXPECT_EQ(master->pushes.all().front().value, 55.5);

    ASSERT_TRUE(sendUntil({"/kestrin/record/stop"}, [&] { return forwardedAddresses().size(); }, 1));
    EXPECT_EQ(forwardedAddresses().front(), "/kestrin/record/stop");
    EXPECT_TRUE(handler->hasReceivedData());
    EXPECT_EQ(handler->refusedCount(), 0u);

    // The refresh hands the kept state again.
    const auto pushed = sequence3->pushes.all().size();
    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return sequence3->pushes.all().size() > pushed;
    }));
    EXPECT_FALSE(elapsed->states.all().empty());
}

TEST_F(MA3HandlerTest, ThePrefixChoosesWhatIsReadAndTheRootIsAlwaysForwarded) {
    connection->setPrefix(QStringLiteral("/GMA3/"));
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    // Not the prefix, or not as a whole segment: nothing is read.
    oscsend({"/14.14.1.7.3", "sis", "Go", "1", "A;1 a"});
    oscsend({"/GMA3/14.14.1.7.3", "sis", "Go", "1", "A;1 a"});
    oscsend({"/gma3x/14.14.1.7.3", "sis", "Go", "1", "A;1 a"});
    ASSERT_TRUE(sendUntil({"/gma3/14.14.1.7.3", "sis", "Go", "1", "A;2 b"}, [&] { return sequence3->pushes.all().size(); },
                          1));
    drain();
    for (const auto& pushed : sequence3->pushes.all()) EXPECT_EQ(pushed->cueInfo, QStringLiteral("A;2 b"));
    // Messages for other receivers are dropped silently; /gma3x/... is read
    // as sent, two parts, which no grandMA3 object address has: ignored.
    EXPECT_EQ(handler->refusedCount(), 0u);
    EXPECT_TRUE(test::appLinesSince(linesBefore, "prefix").empty());
    ASSERT_TRUE(sendUntil({"/gma3/kestrin/record/start"}, [&] { return forwardedAddresses().size(); }, 1));
    EXPECT_EQ(forwardedAddresses().front(), "/kestrin/record/start");

    // A prefix that cannot be used reads nothing, yet the root still goes to the actions.
    connection->setPrefix(QStringLiteral("kestrin"));
    handler->pushSettings(*connection);
    drain(); // the new prefix refreshes the widgets once
    const auto before = sequence3->pushes.all().size();
    oscsend({"/gma3/14.14.1.7.3", "sis", "Go", "1", "A;3 c"});
    oscsend({"/14.14.1.7.3", "sis", "Go", "1", "A;3 c"});
    ASSERT_TRUE(sendUntil({"/kestrin/record/stop"}, [&] { return forwardedAddresses().size(); }, 2));
    drain();
    EXPECT_EQ(sequence3->pushes.all().size(), before);
}

std::vector<std::uint8_t> sequenceMessage(const std::string& cueInfo);

// Past a bound a message is refused, counted and logged at a limited rate;
// an address of no object is ignored without a line. Neither changes a widget.
TEST_F(MA3HandlerTest, HostileMessagesAreCountedLoggedAtALimitedRateAndChangeNoWidget) {
    handler->setRefusalSummaryInterval(1h);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
    const auto shown = sequence3->pushes.all().size();
    const auto linesAtStart = test::appLines().size();
    const std::string huge(60000, 'x');
    const std::vector<std::vector<std::string>> ignored{
        {"/14.14.1.7.99999999999999999999", "sis", "Go", "1", "A;1 a"},
        {"/99.99.99", "i", "1"},
        {"/a/b", "i", "1"},
    };
    for (const auto& message : ignored) oscsend(message);
    const std::vector<std::vector<std::string>> hostile{
        {"/14.14.1.7.3", "sis", "Go", "1", huge},
    };
    for (const auto& message : hostile) oscsend(message);
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return handler->refusedCount() >= 1;
    }, 3s));
    spinFor(100ms);
    drain();
    EXPECT_EQ(handler->refusedCount(), 1u) << "only what breaks a bound is refused";
    // A flood of one kind from one source is logged once until its summary.
    const auto overlong = sequenceMessage(std::string(2000, 'y'));
    for (int n = 0; n < 300; ++n) test::sendDatagram(port, overlong, asio::ip::make_address(kt1));
    spinFor(300ms);
    drain();
    EXPECT_GE(handler->refusedCount(), 101u);
    const auto refusedLines = test::appLinesSince(linesAtStart, "Refused a grandMA3 message");
    EXPECT_LE(refusedLines.size(), hostile.size());
    for (const auto& line : refusedLines) {
        EXPECT_LT(line.size(), 2000u) << "no console text in the log";
        EXPECT_NE(line.find("(from 192.0.2."), std::string::npos) << line << ": the sender is named";
    }
    EXPECT_EQ(test::appLinesSince(linesAtStart, "[grandMA3] ").size(), refusedLines.size());
    EXPECT_EQ(sequence3->pushes.all().size(), shown);
    EXPECT_EQ(master->pushes.all().size(), 0u);
    EXPECT_EQ(handler->state().sequenceCount(), 1u);
}

// An object address holds any number a 64-bit integer holds: a pool and a
// sequence far beyond what a console numbers are read like any other.
TEST_F(MA3HandlerTest, AnyNumberOfAnObjectAddressIsRead) {
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    const struct {
        const char* address;
        const char* cueInfo;
    } cases[] = {{"/14.14.1.7.3000000", "B;1 far sequence"}, {"/14.14.2000000.7.3", "C;1 far pool"}};
    for (const auto& c : cases) {
        // Sent again until it shows: a repeat of the first must not pass for the second.
        const auto shown = [&] {
            const auto pushes = elapsed->pushes.all();
            return std::size_t(!pushes.empty() && pushes.back().info == QString::fromUtf8(c.cueInfo));
        };
        EXPECT_TRUE(sendUntil({c.address, "sis", "Go", "1", c.cueInfo}, shown, 1)) << c.address;
    }
    EXPECT_EQ(handler->refusedCount(), 0u);
    EXPECT_EQ(handler->state().sequenceCount(), 2u);
    EXPECT_TRUE(sequence3->pushes.all().empty()) << "pool 1, sequence 3 was never reported";
}

// An OSC message with a string, an integer and a string (",sis"), from the
// format's layout: each string ends in one to four NULs, the integer is
// four bytes, most significant first.
std::vector<std::uint8_t> sisMessage(const std::string& address, const std::string& first, std::int32_t number,
                                     const std::string& last) {
    std::vector<std::uint8_t> out;
    const auto string = [&](const std::string& text) {
        out.insert(out.end(), text.begin(), text.end());
        out.resize((out.size() / 4 + 1) * 4, 0);
    };
    string(address);
    string(",sis");
    string(first);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(std::uint32_t(number) >> shift));
    string(last);
    return out;
}

// A console faster than the widgets draw: the turns waiting for them stay
// bounded, every message still reaches the kept state, and once the
// widgets have room they are handed that state.
TEST_F(MA3HandlerTest, AConsoleFasterThanTheWidgetsLeavesABoundedBacklogAndTheWidgetsEndOnItsState) {
    const auto everySequence =
        std::make_shared<FakeCueWidget>(WidgetMA3CueData{P::all, 1, Q::all, 1, std::nullopt});
    feeds->add(connection->id(), everySequence);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go+", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
    drain();
    const auto allBefore = everySequence->pushes.all().size();
    const auto elapsedBefore = elapsed->pushes.all().size();
    // The widgets' queue held up until every message has been read.
    std::promise<void> open;
    feeds->queue()->async([gate = open.get_future().share()] { gate.wait(); });
    constexpr int burst = 600;
    constexpr int sequences = 20;
    const auto info = [](int i) { return "A;" + std::to_string(i + 2) + " c"; };
    for (int i = 0; i < burst; ++i) {
        const auto address = "/14.14.1.7." + std::to_string(i % sequences + 1);
        test::sendDatagram(port, sisMessage(address, "Go+", 1, info(i)), asio::ip::make_address(kt1));
        // In steps the socket's buffer holds.
        if (i % 50 == 49) spinFor(20ms);
    }
    const auto lastOnThree = QString::fromStdString(info(burst - sequences + 2));
    // The last message read: the kept state of the last sequence holds its cue.
    const auto lastKept = [&] {
        for (const auto& feed : handler->state().refresh())
            if (const auto* cue = std::get_if<MA3ConsoleState::CueFeed>(&feed); cue && cue->sequence == sequences)
                return cue->state && cue->state->cueInfo == QString::fromStdString(info(burst - 1));
        return false;
    };
    ASSERT_TRUE(spinUntil(lastKept, 3s));
    EXPECT_EQ(handler->state().sequenceCount(), std::size_t(sequences));
    open.set_value();
    EXPECT_TRUE(spinUntil([&] {
        drain();
        const auto pushes = sequence3->pushes.all();
        return !pushes.empty() && pushes.back() && pushes.back()->cueInfo == lastOnThree;
    }, 3s)) << "the widget of sequence 3 ended on the last cue sent there";
    spinFor(300ms);
    drain();
    EXPECT_LE(everySequence->pushes.all().size() - allBefore, WidgetTurns::maximumWaiting + sequences)
        << "turns that waited";
    EXPECT_LE(elapsed->pushes.all().size() - elapsedBefore, WidgetTurns::maximumWaiting + sequences);
    const auto shown = everySequence->pushes.all();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(shown.back());
    EXPECT_EQ(shown.back()->cueInfo, QString::fromStdString(info(burst - 1))) << "the newest sequence's cue";
    ASSERT_FALSE(elapsed->states.all().empty());
    EXPECT_EQ(elapsed->states.all().back().lastSequenceNumber, std::optional<std::int64_t>(sequences));
}

TEST_F(MA3HandlerTest, AnOlderVersionReadsItsOwnAddresses) {
    connection->setVersion(MA3Version::v221_X);
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(sendUntil({"/14.14.1.6.3", "sis", "Go", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
    // The newer line's address is none of this version's: ignored, not refused.
    oscsend({"/14.14.1.7.3", "sis", "Go", "1", "A;2 b"});
    ASSERT_TRUE(sendUntil({"/14.14.1.6.3", "sis", "Go", "1", "A;3 c"}, [&] { return sequence3->pushes.all().size(); }, 2));
    drain();
    for (const auto& pushed : sequence3->pushes.all()) EXPECT_NE(pushed->cueInfo, QStringLiteral("A;2 b"));
    EXPECT_EQ(handler->refusedCount(), 0u);
}

// A cue start on sequence 3 of data pool 1 written out by hand (address,
// tags, arguments, each padded to four bytes).
std::vector<std::uint8_t> sequenceMessage(const std::string& cueInfo) {
    std::vector<std::uint8_t> osc;
    const auto text = [&](const std::string& t) {
        osc.insert(osc.end(), t.begin(), t.end());
        osc.push_back(0);
        while (osc.size() % 4 != 0) osc.push_back(0);
    };
    text("/14.14.1.7.3");
    text(",sis");
    text("Go");
    for (const std::uint8_t b : {0, 0, 0, 1}) osc.push_back(b);
    text(cueInfo);
    return osc;
}

// The message as the one element of a bundle due at once.
std::vector<std::uint8_t> bundled(const std::vector<std::uint8_t>& message) {
    const std::string header("#bundle", 8);
    std::vector<std::uint8_t> bundle(header.begin(), header.end());
    for (const std::uint8_t b : {0, 0, 0, 0, 0, 0, 0, 1}) bundle.push_back(b);
    const auto size = static_cast<std::uint32_t>(message.size());
    for (const int shift : {24, 16, 8, 0}) bundle.push_back(static_cast<std::uint8_t>(size >> shift));
    bundle.insert(bundle.end(), message.begin(), message.end());
    return bundle;
}

// Framed with SLIP as a console's TCP link sends it.
std::vector<std::uint8_t> slipFramedSequenceMessage() {
    const auto osc = sequenceMessage("A;7 tcp");
    std::vector<std::uint8_t> framed{0xC0};
    for (const auto b : osc) {
        if (b == 0xC0) framed.insert(framed.end(), {0xDB, 0xDC});
        else if (b == 0xDB) framed.insert(framed.end(), {0xDB, 0xDD});
        else framed.push_back(b);
    }
    framed.push_back(0xC0);
    return framed;
}

TEST_F(MA3HandlerTest, ABundleIsDroppedUnreadHoweverGoodItsMessageLooks) {
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
    // The lone form of the same message is read, so the bundle is what is refused.
    test::sendDatagram(port, bundled(sequenceMessage("B;2 bundled")), asio::ip::make_address(kt1));
    // Handled after the bundle: once it is in, the bundle has been too.
    ASSERT_TRUE(sendUntil({"/14.13.2.1", "sif", "FaderMaster", "3", "10"}, [&] { return master->pushes.all().size(); },
                          1));
    for (const auto& pushed : sequence3->pushes.all()) EXPECT_EQ(pushed->cueInfo, QStringLiteral("A;1 a"));
    for (const auto& start : elapsed->pushes.all()) EXPECT_EQ(start.info, QStringLiteral("A;1 a")) << "restarted";
    EXPECT_EQ(handler->refusedCount(), 0u) << "dropped silently";
    test::sendDatagram(port, sequenceMessage("C;3 alone"), asio::ip::make_address(kt1));
    EXPECT_TRUE(spinUntil([&] {
        drain();
        return sequence3->pushes.all().back()->cueInfo == QStringLiteral("C;3 alone");
    }, 3s));
}

// Datagrams that are no OSC: a size no packet has, and a message whose type
// tag is unknown.
std::vector<std::uint8_t> badSize(std::size_t size) { return std::vector<std::uint8_t>(size, '/'); }
std::vector<std::uint8_t> unknownTag() { return {'/', 'a', 0, 0, ',', 'z', 0, 0}; }

TEST_F(MA3HandlerTest, AParseFailureIsLoggedInTheFamilysCategoryOncePerDistinctText) {
    handler->setParseFailureSummaryInterval(0s); // the rate limit out of the way
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    const auto before = test::appLines().size();
    for (const auto& datagram : {badSize(5), badSize(5), unknownTag(), badSize(5)})
        test::sendDatagram(port, datagram, asio::ip::make_address(kt1));
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
    const auto lines = test::appLinesSince(before, "[grandMA3] Failed to parse OSC message with error: ");
    ASSERT_EQ(lines.size(), 3u) << "the repeat right after the first is not logged";
    EXPECT_NE(lines[0].find("packet size 5"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("type is unknown"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("packet size 5"), std::string::npos) << lines[2];
    EXPECT_TRUE(test::appLinesSince(before, "[OSC] ").empty()) << "not the shared line";

    // Texts that keep changing stay within the rate limit of one sender.
    handler->setParseFailureSummaryInterval(1h);
    const auto flood = test::appLines().size();
    for (std::size_t n = 0; n < 200; ++n)
        test::sendDatagram(port, badSize(n % 2 == 0 ? 9 : 13), asio::ip::make_address(kt1));
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go", "1", "A;2 b"}, [&] { return sequence3->pushes.all().size(); }, 2));
    EXPECT_LE(test::appLinesSince(flood, "[grandMA3] Failed to parse OSC message").size(), 1u);
    EXPECT_EQ(sequence3->pushes.all().back()->cueInfo, QStringLiteral("A;2 b"));
}

TEST_F(MA3HandlerTest, OverTCPTheHandlerDialsTheConsoleAndReadsSLIPFrames) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto consolePort = acceptor.local_endpoint().port();
    std::atomic<bool> sent{false};
    std::thread console([&] {
        asio::ip::tcp::socket socket(io);
        acceptor.accept(socket);
        asio::write(socket, asio::buffer(slipFramedSequenceMessage()));
        sent = true;
        std::this_thread::sleep_for(300ms);
        socket.close(); // the console goes away
    });
    connection->setMethod(MA3Connection::Method::tcp);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(consolePort);
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 5s));
    const auto id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_EQ(test::appLinesSince(linesBefore, "[grandMA3] Connected to TCP server at [127.0.0.1] for connection connected (" +
                                                   id + ")")
                  .size(),
              1u);
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return !sequence3->pushes.all().empty();
    }, 5s));
    EXPECT_EQ(sequence3->pushes.all().front()->cueInfo, QStringLiteral("A;7 tcp"));
    console.join();
    EXPECT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected; },
                          5s));
    EXPECT_FALSE(connection->info().status().showError());
    EXPECT_TRUE(spinUntil([&] {
        return !test::appLinesSince(linesBefore, "[grandMA3] Disconnected from TCP server at [127.0.0.1]").empty() ||
               !test::appLinesSince(linesBefore, "[grandMA3] Connection to TCP server at [127.0.0.1]").empty();
    }));
}

// A console that drops its TCP link and comes back: the revival dials it
// again, and what it sends then reaches the widgets.
TEST_F(MA3HandlerTest, AConsoleThatDropsItsTCPLinkAndComesBackIsShownAgain) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    acceptor.set_option(asio::socket_base::reuse_address(true));
    const auto consolePort = acceptor.local_endpoint().port();
    const auto serve = [&](const std::string& cueInfo, bool stayOpen) {
        asio::ip::tcp::socket socket(io);
        acceptor.accept(socket);
        const auto osc = sequenceMessage(cueInfo);
        std::vector<std::uint8_t> framed{0xC0};
        framed.insert(framed.end(), osc.begin(), osc.end());
        framed.push_back(0xC0);
        asio::write(socket, asio::buffer(framed));
        if (stayOpen) std::this_thread::sleep_for(300ms);
        socket.close();
    };
    connection->setMethod(MA3Connection::Method::tcp);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(consolePort);
    std::thread first([&] { serve("A;1 before", false); });
    handler->restart();
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return !sequence3->pushes.all().empty();
    }, 5s));
    first.join();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected; },
                          5s));
    EXPECT_TRUE(handler->isStartRequired());

    std::thread second([&] { serve("A;2 after", true); });
    handler->revive();
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return sequence3->pushes.all().back()->cueInfo == QStringLiteral("A;2 after");
    }, 5s));
    second.join();
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() >= 3; }, 2s));
    const auto keys = eventKeys();
    EXPECT_EQ(keys[0], "EVENT_MESSAGE_CONNECTION_CONNECTED");
    EXPECT_EQ(keys[1], "EVENT_MESSAGE_CONNECTION_DISCONNECTED");
    EXPECT_EQ(keys[2], "EVENT_MESSAGE_CONNECTION_CONNECTED");
}

TEST_F(MA3HandlerTest, ADisabledConnectionOpensNothing) {
    connection->setEnabled(false);
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isTransportRunning());
    EXPECT_FALSE(handler->isStartRequired());
    connection->setEnabled(true);
    EXPECT_TRUE(handler->isStartRequired());
    // The interface is not this handler's: changing it restarts nothing.
    connection->setInterface(QStringLiteral("en-kt0"));
    EXPECT_FALSE(handler->isRestartRequired());
}

// Disabling a listening connection: the stop writes no line and posts no
// event, and the status the network model set stays.
TEST_F(MA3HandlerTest, StoppingADisabledConnectionIsQuiet) {
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() == 1; }));
    connection->setEnabled(false);
    connection->info().setStatus(ConnectionStatus::disabled());
    ASSERT_TRUE(handler->isStopRequired());
    handler->stop();
    ASSERT_TRUE(spinUntil([&] { return !handler->isTransportRunning(); }));
    spinFor(200ms);
    drain();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"});
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[grandMA3] Stopped listening").empty());
}

// A restart on another port listens there and says so again, as every
// start does; the old socket's close tells nothing.
TEST_F(MA3HandlerTest, ARestartOnAnotherPortIsToldAsANewListening) {
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() == 1; }));
    const auto next = test::freeUdpPort();
    connection->setPort(next);
    ASSERT_TRUE(handler->isRestartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() == 2; }));
    spinFor(200ms);
    drain();
    EXPECT_EQ(eventKeys(), (std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED",
                                                     "EVENT_MESSAGE_CONNECTION_CONNECTED"}));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(test::appLinesSince(linesBefore, "[grandMA3] Listening over UDP for connection ").size(), 2u);
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[grandMA3] Stopped listening").empty());
    port = next;
    ASSERT_TRUE(sendUntil({"/14.14.1.7.3", "sis", "Go", "1", "A;1 a"}, [&] { return sequence3->pushes.all().size(); }, 1));
}

// A port another program holds: the failure is shown in the row (no alert),
// written once and posted once, and a second start repeats none of it.
TEST_F(MA3HandlerTest, AStartThatFailsShowsItsErrorWithoutAnAlertOnce) {
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), port));
    handler->start();
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }));
    const auto status = connection->info().status();
    EXPECT_TRUE(status.error());
    EXPECT_FALSE(status.showError());
    ASSERT_TRUE(spinUntil([&] { return eventKeys().size() == 1; }));
    handler->start();
    spinFor(300ms);
    drain();
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
    EXPECT_EQ(test::appLinesSince(linesBefore, "[grandMA3] Listening over UDP failed for connection ").size(), 1u);
}

} // namespace
} // namespace ma3_connection_handler_test
} // namespace kestrin
