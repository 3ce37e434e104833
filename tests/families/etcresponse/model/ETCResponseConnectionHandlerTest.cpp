// The ETC Response handler against a stand-in gateway inside the test
// namespace: SMPTE and MIDI gateways over unicast (en-kt0 to en-kt1) and multicast,
// what the widgets and the actions are handed and when, the filter, the
// error log, hostile datagrams at flood rate, restarts to a new port or a
// new bind mode, and failed starts.
#include "families/etcresponse/model/ETCResponseConnectionHandler.h"

#include "families/etcresponse/model/ResponseGatewaySender.h"
#include "families/etcresponse/model/WidgetETCResponseHandlers.h"
#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <thread>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::ResponseGatewaySender;
using test::spinFor;
using test::spinUntil;

constexpr const char* kt1 = "192.0.2.2";
constexpr const char* group = "239.7.7.7";

class FakeShowControlWidget : public WidgetETCResponseShowControlHandler {
public:
    void update(const MIDIShowControl& message) override { messages.add(message); }
    test::RecordedUpdates<MIDIShowControl> messages;
};

class FakeTimecodeWidget : public WidgetETCResponseTimecodeHandler {
public:
    void update(const std::optional<TimecodeMessage>& timecode) override { values.add(timecode); }
    // "hh:mm:ss:ff", or "none".
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : values.all())
            out.push_back(t ? fmt::format("{:02}:{:02}:{:02}:{:02}", t->h, t->m, t->s, t->f) : "none");
        return out;
    }
    test::RecordedUpdates<std::optional<TimecodeMessage>> values;
};

class ETCResponseHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        port = test::freeUdpPort();
        connection = makeETCResponseConnection();
        connection->info().setName(QStringLiteral("Gateway"));
        connection->setInterface(QStringLiteral("en-kt1"));
        ASSERT_TRUE(connection->setPort(port));
        connection->setEnabled(true);
        feeds->add(connection->id(), showControlWidget);
        feeds->add(connection->id(), timecodeWidget);
        feeds->add(QUuid::createUuid(), otherConnectionWidget);
        ETCResponseActionsInputs inputs;
        inputs.showControl = [this](const MIDIShowControl& m) {
            std::lock_guard lock(mutex);
            forwardedShowControl.push_back(m);
        };
        inputs.timecode = [this](const MIDITimecode& t) {
            std::lock_guard lock(mutex);
            forwardedTimecode.push_back(t);
        };
        handler = ETCResponseConnectionHandler::make(connection, &model, feeds, inputs);
        model.setHandlers(ConnectionKind::etcResponse, {handler});
        linesBefore = test::appLines().size();
    }
    void TearDown() override {
        handler->stop();
        model.setHandlers(ConnectionKind::etcResponse, {});
        handler.reset();
        spinFor(50ms);
        EventStore::install(nullptr);
    }
    // Settings edited as the document hands them on.
    void apply() { model.applyConnectionSettings(connection); }
    void drain() {
        ETCResponseConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    // Sent again until the widget has this many updates.
    template <class Widget>
    bool sendUntil(const std::string& to, const std::string& text, const Widget& count, std::size_t updates) {
        return spinUntil([&] {
            gateway.send(to, port, text);
            drain();
            return count() >= updates;
        }, 3000ms);
    }
    std::size_t timecodes() const { return timecodeWidget->values.all().size(); }
    std::size_t shows() const { return showControlWidget->messages.all().size(); }
    std::size_t forwardedTimecodes() {
        std::lock_guard lock(mutex);
        return forwardedTimecode.size();
    }
    std::size_t forwardedShows() {
        std::lock_guard lock(mutex);
        return forwardedShowControl.size();
    }
    std::vector<std::string> eventKeys() const {
        std::vector<std::string> keys;
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeShowControlWidget> showControlWidget = std::make_shared<FakeShowControlWidget>();
    std::shared_ptr<FakeTimecodeWidget> timecodeWidget = std::make_shared<FakeTimecodeWidget>();
    std::shared_ptr<FakeShowControlWidget> otherConnectionWidget = std::make_shared<FakeShowControlWidget>();
    ResponseGatewaySender gateway;
    std::shared_ptr<ETCResponseConnection> connection;
    std::shared_ptr<ETCResponseConnectionHandler> handler;
    std::uint16_t port = 0;
    std::size_t linesBefore = 0;
    std::mutex mutex;
    std::vector<MIDIShowControl> forwardedShowControl;
    std::vector<MIDITimecode> forwardedTimecode;
};

TEST_F(ETCResponseHandlerTest, SMPTETimecodeSentToTheInterfaceReachesTheWidgetsOncePerChange) {
    connection->setTimecodeActionsObserved(true);
    handler->setTimecodeActionsObserved(true);
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(spinUntil([&] { return eventKeys() == std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"}; }));
    EXPECT_EQ(test::appLinesSince(linesBefore, "Listening for ETC Response using UDP").size(), 1u);

    const auto first = ResponseGatewaySender::fullFrame(3, 1, 2, 3, 4);
    ASSERT_TRUE(sendUntil(kt1, first, [&] { return timecodes(); }, 1));
    for (int i = 0; i < 3; ++i) gateway.send(kt1, port, first);
    ASSERT_TRUE(sendUntil(kt1, ResponseGatewaySender::fullFrame(3, 1, 2, 3, 5), [&] { return timecodes(); }, 2));
    // Repeats are not pushed; the timecode actions get every value.
    EXPECT_EQ(timecodeWidget->texts(), (std::vector<std::string>{"01:02:03:04", "01:02:03:05"}));
    EXPECT_TRUE(spinUntil([&] { return forwardedTimecodes() >= 5; }, 2s));
    const auto shown = handler->timecode();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frameRate, TimecodeFrameRate::nd30);
    EXPECT_DOUBLE_EQ(shown->fractions, 5.0 / 30);
    EXPECT_TRUE(otherConnectionWidget->messages.all().empty());
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(ETCResponseHandlerTest, ShowControlPassesTheFilterAndRepeatsGoOnlyToTheActions) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::carriageReturnLineFeed);
    connection->setMSC({MSCDeviceID::device(5), MSCCommandFormat::all, MSCCommand::go});
    handler->pushSettings(*connection);
    handler->start();
    // Listening in the MIDI format (and the new line end) reset the tracker:
    // no timecode yet.
    ASSERT_TRUE(spinUntil([&] { drain(); return timecodes() >= 1; }, 2s));
    for (const auto& text : timecodeWidget->texts()) EXPECT_EQ(text, "none");

    const auto goDevice5 = ResponseGatewaySender::showControl(5, 1, 1, {0x31}, "\r\n");
    ASSERT_TRUE(sendUntil(kt1, goDevice5, [&] { return shows(); }, 1));
    gateway.send(kt1, port, goDevice5);
    ASSERT_TRUE(spinUntil([&] { return forwardedShows() >= 2; }, 2s));
    // Refused by the filter: another device, and a stop.
    gateway.send(kt1, port, ResponseGatewaySender::showControl(6, 1, 1, {0x32}, "\r\n"));
    const auto stop = ResponseGatewaySender::showControl(0x7F, 1, 2, {0x33}, "\r\n");
    gateway.send(kt1, port, stop);
    // All-call passes any device filter.
    const auto goAllCall = ResponseGatewaySender::showControl(0x7F, 1, 1, {0x34}, "\r\n");
    ASSERT_TRUE(sendUntil(kt1, goAllCall, [&] { return shows(); }, 2));
    drain();
    ASSERT_EQ(shows(), 2u);
    EXPECT_EQ(showControlWidget->messages.all()[0].data, (std::vector<std::uint8_t>{0x31}));
    EXPECT_EQ(showControlWidget->messages.all()[1].data, (std::vector<std::uint8_t>{0x34}));
    EXPECT_EQ(handler->showControl()->deviceId, 0x7F);

    // The filter now takes stops. The last message received (the all-call GO)
    // fails it, so the change pushes the shown one again; the next stop shows.
    handler->setShowControlFilter({MSCDeviceID::all(), MSCCommandFormat::all, MSCCommand::stop});
    ASSERT_TRUE(spinUntil([&] { drain(); return shows() >= 3; }, 2s));
    EXPECT_EQ(showControlWidget->messages.all()[2], showControlWidget->messages.all()[1]);
    ASSERT_TRUE(sendUntil(kt1, stop, [&] { return shows(); }, 4));
    EXPECT_EQ(showControlWidget->messages.all()[3].command, MSCCommand::stop);
    // Once shown, the stop stays when the filter turns it away; a refresh
    // pushes it again.
    handler->setShowControlFilter({MSCDeviceID::device(9), MSCCommandFormat::all, MSCCommand::all});
    ASSERT_TRUE(spinUntil([&] { drain(); return shows() >= 5; }, 2s));
    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] { drain(); return shows() >= 6; }, 2s));
    for (std::size_t i = 4; i < 6; ++i) EXPECT_EQ(showControlWidget->messages.all()[i].command, MSCCommand::stop);
    for (const auto& forwarded : forwardedShowControl) EXPECT_NE(forwarded.deviceId, 6);
}

// The gateway carries whole messages: one without a byte after its command
// is cut short, however well its command reads.
// A widget that takes a while for each message, slower than a console's burst.
class SlowShowControlWidget : public WidgetETCResponseShowControlHandler {
public:
    void update(const MIDIShowControl& message) override {
        std::this_thread::sleep_for(5ms);
        messages.add(message);
    }
    test::RecordedUpdates<MIDIShowControl> messages;
};

// A burst of show control while the widgets are behind: every message still
// reaches the actions, and the widgets end on the last one.
TEST_F(ETCResponseHandlerTest, ABurstWhileTheWidgetsAreBehindReachesTheActionsWhole) {
    const auto slow = std::make_shared<SlowShowControlWidget>();
    feeds->add(connection->id(), slow);
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::carriageReturnLineFeed);
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    constexpr int burst = 150;
    const auto go = [](int cue) {
        const auto digits = std::to_string(cue);
        return ResponseGatewaySender::showControl(1, 1, 1, std::vector<unsigned>(digits.begin(), digits.end()),
                                                  "\r\n");
    };
    for (int i = 0; i < burst; ++i) gateway.send(kt1, port, go(i));
    EXPECT_TRUE(spinUntil([&] { return forwardedShows() == burst; }, 5000ms)) << forwardedShows() << " reached the actions";
    const auto last = std::to_string(burst - 1);
    EXPECT_TRUE(spinUntil([&] {
        const auto shown = slow->messages.all();
        return !shown.empty() && shown.back().data == std::vector<std::uint8_t>(last.begin(), last.end());
    }, 5000ms));
    EXPECT_LT(slow->messages.all().size(), static_cast<std::size_t>(burst)) << "the widgets took only the latest";
}

TEST_F(ETCResponseHandlerTest, AShowControlMessageWithoutDataIsUnableToDecodeAndChangesNoWidget) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::none);
    handler->pushSettings(*connection);
    handler->start();
    const auto go = ResponseGatewaySender::showControl(1, 1, 1, {0x33}, "");
    ASSERT_TRUE(sendUntil(kt1, go, [&] { return shows(); }, 1));
    const auto refused = handler->refusedDatagramCount();
    ASSERT_TRUE(spinUntil([&] {
        gateway.send(kt1, port, "MIDI f0 7f 1 2 1 1 f7");
        return handler->refusedDatagramCount() > refused;
    }, 2s));
    drain();
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(handler->showControl()->data, (std::vector<std::uint8_t>{0x33}));
    // Copies of the GO still on their way may reach the actions after the
    // first was shown, so the actions are checked by what they heard.
    std::lock_guard lock(mutex);
    ASSERT_FALSE(forwardedShowControl.empty());
    for (const auto& heard : forwardedShowControl)
        EXPECT_EQ(heard.data, (std::vector<std::uint8_t>{0x33})) << "the actions heard it";
    EXPECT_FALSE(test::appLinesSince(linesBefore, "with error: The Response packet data could not be decoded as a MIDI message").empty());
}

// A gateway's device byte FF is the no-filter id; 80 to FE name no device.
TEST_F(ETCResponseHandlerTest, ADeviceByteFFReadsAsAllAndOtherHighBytesAreRefused) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::none);
    handler->pushSettings(*connection);
    handler->start();
    const auto toAll = ResponseGatewaySender::showControl(0xFF, 1, 1, {0x35}, "");
    ASSERT_TRUE(sendUntil(kt1, toAll, [&] { return shows(); }, 1));
    EXPECT_EQ(showControlWidget->messages.all()[0].deviceId, MSCDeviceID::allRaw);
    EXPECT_EQ(handler->showControl()->data, (std::vector<std::uint8_t>{0x35}));
    for (const int device : {0x80, 0xFE}) {
        const auto refused = handler->refusedDatagramCount();
        ASSERT_TRUE(spinUntil([&] {
            gateway.send(kt1, port, ResponseGatewaySender::showControl(device, 1, 1, {0x36}, ""));
            return handler->refusedDatagramCount() > refused;
        }, 2s)) << device;
    }
    drain();
    EXPECT_EQ(shows(), 1u);
    EXPECT_EQ(handler->showControl()->data, (std::vector<std::uint8_t>{0x35}));
}

// A gateway may carry the command byte FE (none) and the format FF of the
// code tables: a filter of none shows that message. FF as a command stays
// refused.
TEST_F(ETCResponseHandlerTest, TheNoneCommandAndTheAllFormatAreReadAndPassTheirFilter) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::none);
    ETCResponseConnectionMSC filter;
    filter.command = MSCCommand::none;
    connection->setMSC(filter);
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_TRUE(sendUntil(kt1, ResponseGatewaySender::showControl(1, 0xFF, 0xFE, {0x31}, ""), [&] { return shows(); }, 1));
    const auto shown = showControlWidget->messages.all()[0];
    EXPECT_EQ(shown.command, MSCCommand::none);
    EXPECT_EQ(shown.commandFormat, 0xFF);
    EXPECT_EQ(shown.data, (std::vector<std::uint8_t>{0x31}));
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(forwardedShowControl.empty());
        EXPECT_EQ(forwardedShowControl[0].command, MSCCommand::none);
    }
    const auto refused = handler->refusedDatagramCount();
    ASSERT_TRUE(spinUntil([&] {
        gateway.send(kt1, port, ResponseGatewaySender::showControl(1, 0x01, 0xFF, {0x32}, ""));
        return handler->refusedDatagramCount() > refused;
    }, 2s));
    drain();
    EXPECT_EQ(handler->showControl()->data, (std::vector<std::uint8_t>{0x31}));
}

TEST_F(ETCResponseHandlerTest, QuarterFramesBecomeMIDITimecodeAndATerminatorChangeClearsIt) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::none);
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { drain(); return timecodes() >= 1; }, 2s));
    // Two cycles of 25 fps, 10:20:30:12; the tracker reports on completing pieces.
    bool seen = spinUntil([&] {
        for (const auto& qf : ResponseGatewaySender::quarterFrames(1, 10, 20, 30, 12, "")) gateway.send(kt1, port, qf);
        drain();
        const auto texts = timecodeWidget->texts();
        return !texts.empty() && texts.back() != "none";
    }, 3s);
    ASSERT_TRUE(seen);
    const auto texts = timecodeWidget->texts();
    EXPECT_EQ(texts.front(), "none");
    EXPECT_EQ(texts.back().substr(0, 8), "10:20:30");
    EXPECT_EQ(handler->timecode()->frameRate, TimecodeFrameRate::fps25);

    // A new line end resets the tracker: the widgets hear none.
    const auto before = timecodes();
    connection->setTerminator(ResponseTerminator::lineFeed);
    apply();
    ASSERT_TRUE(spinUntil([&] { drain(); return timecodes() > before && timecodeWidget->texts().back() == "none"; }, 2s));
    EXPECT_FALSE(handler->timecode());
    // Not a restart: the same socket listens.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
}

// The pieces describe the frame before the current one: after the last frame
// of a drop-frame minute comes frame 2 of the next.
TEST_F(ETCResponseHandlerTest, QuarterFramesAtTheEndOfADropFrameMinuteGoOnAtFrameTwo) {
    connection->setModel(ResponseGateway::midi);
    connection->setTerminator(ResponseTerminator::none);
    handler->pushSettings(*connection);
    handler->start();
    ASSERT_TRUE(spinUntil([&] { drain(); return timecodes() >= 1; }, 2s));
    const auto shown = [&](const std::string& text) {
        const auto texts = timecodeWidget->texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& qf : ResponseGatewaySender::quarterFrames(2, 0, 0, 59, 29, "")) gateway.send(kt1, port, qf);
        drain();
        return shown("00:01:00:02");
    }, 3s));
    EXPECT_FALSE(shown("00:01:00:00"));
    EXPECT_EQ(handler->timecode()->frameRate, TimecodeFrameRate::df30);
}

TEST_F(ETCResponseHandlerTest, ParseErrorsAreLoggedWhenTheyChangeAndFloodsChangeNothing) {
    handler->start();
    ETCResponseConnectionHandler::queue()->sync([&] { handler->setRefusalSummaryInterval(0s); });
    const auto good = ResponseGatewaySender::fullFrame(1, 0, 0, 1, 2);
    ASSERT_TRUE(sendUntil(kt1, good, [&] { return timecodes(); }, 1));
    // A, A, B, A is told as A, B, A.
    const std::string a = "MIDI f0 7f 7f 01 01 1 2 3 4 f7\r"; // leading zeros: no SMPTE
    const std::string b = "MIDI f0 7f 7f 1 1 61 2 3 4 f7\n";  // wrong line end
    for (const auto& text : {a, a, b, a}) {
        const auto refused = handler->refusedDatagramCount();
        ASSERT_TRUE(spinUntil([&] {
            gateway.send(kt1, port, text);
            return handler->refusedDatagramCount() > refused;
        }, 2s));
        drain();
    }
    // A datagram a wait sent once more may still be on its way when the next
    // count rises: the last error's line may come after the loop.
    std::vector<std::string> lines;
    spinUntil([&] {
        drain();
        lines = test::appLinesSince(linesBefore, "Failed to parse ETC Response message with error: ");
        return lines.size() >= 3;
    }, 2s);
    std::string told;
    for (const auto& line : test::appLinesSince(linesBefore, "ETC Response")) told += line + "\n";
    ASSERT_EQ(lines.size(), 3u) << told;
    const std::string smpte = "The Response packet data could not be decoded as a SMPTE message";
    const std::string terminator = "The Response packet terminator is not as expected";
    const std::vector<std::string> texts{smpte, terminator, smpte};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The text alone, at error level: no sender appended.
        EXPECT_TRUE(lines[i].ends_with("[ETC Response] Failed to parse ETC Response message with error: " + texts[i]))
            << lines[i];
        EXPECT_NE(lines[i].find(" [Error] "), std::string::npos) << lines[i];
    }

    // A flood of hostile datagrams, alternating so the one-error memory does
    // not hold them back: counted, logged a bounded number of times, and the
    // widgets keep their last good value.
    ETCResponseConnectionHandler::queue()->sync([&] { handler->setRefusalSummaryInterval(10s); });
    const auto linesBeforeFlood = test::appLines().size();
    const auto refusedBefore = handler->refusedDatagramCount();
    const std::vector<std::string> hostile{std::string(65000, 'f'), "MIDI \xff\xfe\r", "MIDI zz zz\r", a,
                                           "MIDI f0 7f 7f 1 1 61 2 3 4 f7"};
    // The socket drops what a slow reader leaves in its buffer (a checked
    // build on a loaded machine reads slowest), so only part of the burst is
    // sure to arrive; far more than the log's bound is enough.
    for (int i = 0; i < 2000; ++i) gateway.send(kt1, port, hostile[std::size_t(i) % hostile.size()]);
    ASSERT_TRUE(spinUntil([&] { return handler->refusedDatagramCount() - refusedBefore >= 100; }, 10s));
    drain();
    EXPECT_LE(test::appLinesSince(linesBeforeFlood, "ETC Response message").size(), 10u);
    EXPECT_EQ(timecodeWidget->texts(), std::vector<std::string>{"00:00:01:02"});
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(sendUntil(kt1, ResponseGatewaySender::fullFrame(1, 0, 0, 1, 3), [&] { return timecodes(); }, 2));
}

TEST_F(ETCResponseHandlerTest, MulticastJoinsTheGroupAndLeavingItIsReportedReady) {
    connection->setInterface(QStringLiteral("en-kt0"));
    connection->setHostname(QString::fromLatin1(group));
    connection->setIsMulticast(true);
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{group}));
    ASSERT_TRUE(sendUntil(group, ResponseGatewaySender::fullFrame(3, 2, 0, 0, 0), [&] { return timecodes(); }, 1));

    // Another group is followed live, without a restart.
    connection->setHostname(QStringLiteral("239.7.7.8"));
    apply();
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{"239.7.7.8"}));
    ASSERT_TRUE(sendUntil("239.7.7.8", ResponseGatewaySender::fullFrame(3, 2, 0, 0, 1), [&] { return timecodes(); }, 2));

    // Off: every group is left and the membership is as asked.
    connection->setIsMulticast(false);
    connection->setMulticastReady(false);
    apply();
    EXPECT_TRUE(handler->udpServer().joinedMulticastGroups().empty());
    EXPECT_TRUE(connection->multicastReady());
}

TEST_F(ETCResponseHandlerTest, SwitchingMulticastOnWithAnInterfaceRebindsSoGroupTrafficArrives) {
    connection->setInterface(QStringLiteral("en-kt0"));
    connection->setHostname(QString::fromLatin1(group));
    handler->restart();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    // Bound to en-kt0's address: group traffic cannot arrive yet.
    connection->setIsMulticast(true);
    EXPECT_TRUE(handler->isRestartRequired());
    apply();
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_FALSE(handler->isRestartRequired());
    ASSERT_TRUE(sendUntil(group, ResponseGatewaySender::fullFrame(0, 3, 0, 0, 0), [&] { return timecodes(); }, 1));
}

TEST_F(ETCResponseHandlerTest, ARestartOnANewPortListensAtOnceAndTheOldSocketsCloseIsNotReported) {
    handler->start();
    ASSERT_TRUE(sendUntil(kt1, ResponseGatewaySender::fullFrame(1, 0, 0, 0, 1), [&] { return timecodes(); }, 1));
    const auto newPort = test::freeUdpPort();
    ASSERT_TRUE(connection->setPort(newPort));
    EXPECT_TRUE(handler->isRestartRequired());
    apply();
    EXPECT_EQ(handler->udpServer().boundPort(), newPort);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    port = newPort;
    ASSERT_TRUE(sendUntil(kt1, ResponseGatewaySender::fullFrame(1, 0, 0, 0, 2), [&] { return timecodes(); }, 2));
    spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(eventKeys(), (std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED",
                                                     "EVENT_MESSAGE_CONNECTION_CONNECTED"}));
    // The kept timecode survives the restart.
    EXPECT_TRUE(handler->timecode());
}

TEST_F(ETCResponseHandlerTest, AFailedStartIsReportedOnceAndAPortNoSocketTakesIsRefused) {
    // A socket that owns the port without sharing it.
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::make_address(kt1), port));
    handler->start();
    const auto status = connection->info().status();
    EXPECT_EQ(status.statusCase(), ConnectionStatus::Case::disconnected);
    handler->revive();
    handler->start();
    spinFor(100ms);
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
    EXPECT_EQ(test::appLinesSince(linesBefore, "Disconnected from ETC Response with error").size(), 1u);
    holder.close();
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());

    handler->stop();
    const auto stored = ETCResponseConnection::decode([&] {
        auto json = connection->encode();
        json["port"] = 70000;
        return json;
    }());
    auto other = ETCResponseConnectionHandler::make(stored, &model, feeds, {});
    other->start();
    EXPECT_EQ(stored->info().status().statusCase(), ConnectionStatus::Case::disconnected);
    EXPECT_FALSE(other->udpServer().isListening());
}

} // namespace
} // namespace kestrin
