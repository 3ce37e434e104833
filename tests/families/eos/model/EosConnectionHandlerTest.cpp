// The Eos connection handler against a simulated console on loopback: both
// links, their status and events, the subscription, pings, loss and
// reconnection, and the road of a cue to the widgets and the cue photos.
#include "families/eos/model/EosConnectionHandler.h"

#include "EosTestSupport.h"
#include "FakeEosCueHandlers.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "support/EosConsolePeer.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "families/eos/model/EosLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinFor;
using test::spinUntil;
using Action = CuePhotoCueListTrigger::Action;
using Case = ConnectionStatus::Case;
using PeerLink = EosConsolePeer::Link;

long countOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

class EosHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        connection = makeEosConnection();
        connection->info().setName(QStringLiteral("Eos A"));
        connection->setHostname(QString::fromStdString(address));
        connection->setPortableSettings(&document);
        connection->setEnabled(true);
        connection->setCuePhotoFileNameComponents({CuePhotoFileNameComponent::listNumber,
                                                    CuePhotoFileNameComponent::delimiterHyphen,
                                                    CuePhotoFileNameComponent::cueNumber});
    }
    void TearDown() override {
        if (handler) handler->stop();
        handler.reset();
        spinFor(50ms);
        EventStore::install(nullptr);
    }

    void makePeer(EosConnection::Method method, OSCStreamFraming controls) {
        connection->setMethod(method);
        connection->setStreamFraming(controls);
        const auto framing = [](OSCStreamFraming f) {
            return f == OSCStreamFraming::plh ? EosConsolePeer::Framing::packetLength : EosConsolePeer::Framing::slip;
        };
        peer = std::make_unique<EosConsolePeer>(address, EosConnection::mainPort(method),
                                                framing(EosConnection::mainFraming(method)), framing(controls));
        ASSERT_TRUE(peer->listen());
    }

    void makeHandler() {
        EosConnectionServices services;
        services.oscActions = [this](OSCMessage message) { commands.add(message.address); };
        services.cuePhotoShow = [] { return CuePhotoNameSource{QStringLiteral("Gala"), std::nullopt, {}}; };
        services.takeCuePhoto = [this](const EosConnection::CuePhotoRequest& request) {
            photos.push_back(request);
            journal->add("photo:" + request.fileName.toStdString() + ":" +
                         request.description.section(QLatin1Char(' '), -1).toStdString());
        };
        EosConnectionHandler::Timing timing;
        timing.keepAlive = keepAlive;
        timing.widgetGuard = 400ms;
        handler = EosConnectionHandler::make(connection, &model, std::move(services), feeds, timing);
    }

    // Both links up and answered.
    void connectBoth() {
        handler->start();
        ASSERT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == Case::connectedErrors; }));
        ASSERT_TRUE(spinUntil([&] { return peer->hasClient(PeerLink::main) && peer->hasClient(PeerLink::controls); }));
        ASSERT_TRUE(peer->sendShowName(PeerLink::main));
        ASSERT_TRUE(peer->sendShowName(PeerLink::controls));
        ASSERT_TRUE(spinUntil([&] {
            return connection->info().status() == ConnectionStatus::connected() &&
                   connection->info().controlStatus() == ConnectionStatus::connected();
        }));
    }

    std::vector<std::string> eventKeys() {
        spinFor(20ms);
        std::vector<std::string> keys;
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }

    bool subscribed(const std::string& address) {
        const auto paths = peer->receivedPaths(PeerLink::main);
        return std::find(paths.begin(), paths.end(), address) != paths.end();
    }

    void enablePhotos(bool onExecute, bool onComplete, bool onStomp) {
        connection->setCuePhotoEnabled(true);
        const auto trigger = connection->cuePhotoTrigger(1);
        trigger->setOnExecute(onExecute);
        trigger->setOnComplete(onComplete);
        trigger->setOnStomp(onStomp);
    }

    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    std::chrono::milliseconds keepAlive = 60s;
    EventStore events;
    test::CountingDocument document;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<test::EosFeedJournal> journal = std::make_shared<test::EosFeedJournal>();
    test::EosFeedJournal commands;
    std::vector<EosConnection::CuePhotoRequest> photos;
    std::shared_ptr<EosConnection> connection;
    std::unique_ptr<EosConsolePeer> peer;
    std::shared_ptr<EosConnectionHandler> handler;
};

TEST_F(EosHandlerTest, EachMethodAndFramingConnectsBothLinksAndSubscribesOnTheFirstShowName) {
    struct LinkCase {
        const char* what;
        EosConnection::Method method;
        OSCStreamFraming controls;
    };
    const LinkCase cases[] = {
        {"RFR emulation (3036, length header), controls SLIP", EosConnection::Method::tcpRfrEmulation,
         OSCStreamFraming::slip},
        {"third party (3037, SLIP), controls length header", EosConnection::Method::tcpThirdParty,
         OSCStreamFraming::plh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        makePeer(c.method, c.controls);
        makeHandler();
        EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
        connectBoth();
        ASSERT_TRUE(spinUntil([&] { return subscribed("/eos/cuelist/1001/config/1/0/0"); }));
        // A second show name on the main link subscribes nothing again.
        ASSERT_TRUE(peer->sendShowName(PeerLink::main));
        spinFor(150ms);
        EXPECT_EQ(countOf(peer->receivedPaths(PeerLink::main), "/eos/cuelist/1001/config/1/0/0"), 1);
        // Pings go out on both links (a loaded machine may reach the ping's time here).
        for (const auto& path : peer->receivedPaths(PeerLink::controls))
            EXPECT_EQ(path, "/eos/ping") << "nothing subscribes on the controls link";
        // Only the main link posts events.
        EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"});
        handler->stop();
        handler.reset();
        peer.reset();
        spinFor(50ms);
    }
}

TEST_F(EosHandlerTest, PingsGoOutOnBothLinksAndTheirRepliesAreLogged) {
    keepAlive = 250ms;
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    ASSERT_TRUE(spinUntil([&] {
        return countOf(peer->receivedPaths(PeerLink::main), "/eos/ping") >= 2 &&
               countOf(peer->receivedPaths(PeerLink::controls), "/eos/ping") >= 2;
    }));
    for (const auto& message : peer->received()) {
        if (message.path != "/eos/ping") continue;
        ASSERT_EQ(message.arguments.size(), 1u);
        const auto* text = std::get_if<std::string>(&message.arguments[0]);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->rfind("Kestrin_", 0), 0u) << *text;
        EXPECT_EQ(text->size(), std::string("Kestrin_HH:mm:ss.zzz").size()) << *text;
    }
    ASSERT_TRUE(spinUntil([&] {
        const auto lines = test::appLines();
        const auto has = [&](const std::string& tail) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find("Eos ping response received at") != std::string::npos &&
                       line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            });
        };
        return has(" for controls") && std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                   return line.find("Eos ping response received at") != std::string::npos &&
                          line.find(" for controls") == std::string::npos;
               });
    }));
}

TEST(EosHandlerWire, PingDifferenceWrapsSecondsAndRefusesWhatDoesNotRead) {
    struct PingCase {
        const char* reply;
        QTime now;
        std::optional<std::string> difference;
    };
    const PingCase cases[] = {
        {"Kestrin_10:00:00.000", QTime(10, 0, 1, 250), "01.250"},
        {"Kestrin_10:00:00.000", QTime(10, 1, 1, 250), "01.250"}, // seconds wrap at 60
        {"Kestrin_23:59:59.900", QTime(0, 0, 0, 100), "00.200"},  // across midnight
        {"XXXXXXXX10:00:00.000", QTime(10, 0, 0, 42), "00.042"},  // the prefix is not compared
        {"Kestrin_10:00", QTime(10, 0, 1), std::nullopt},
        {"Kestrin", QTime(10, 0, 1), std::nullopt},
        {"Kestrin_ten o'clock", QTime(10, 0, 1), std::nullopt},
        {"Kestrin_24:00:00.000", QTime(10, 0, 1), std::nullopt},
        {"Kestrin_10:00:00.000 ", QTime(10, 0, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(EosConnectionHandler::pingDifference(c.reply, c.now), c.difference);
    }
    EXPECT_EQ(EosConnectionHandler::pingArgument(QTime(14, 3, 27, 512)), QStringLiteral("Kestrin_14:03:27.512"));
}

TEST(EosHandlerWire, SubscriptionAddressesStayWithin32Bits) {
    const std::pair<std::int64_t, std::optional<std::string>> cases[] = {
        {1, "/eos/cuelist/1001/config/1/0/0"},
        {0, "/eos/cuelist/1000/config/0/0/0"},
        {2147482647, "/eos/cuelist/2147483647/config/2147482647/0/0"},
        {2147482648, std::nullopt},
        {-2147483648LL, "/eos/cuelist/-2147482648/config/-2147483648/0/0"},
        {-2147483649LL, std::nullopt},
    };
    for (const auto& [list, address] : cases) {
        SCOPED_TRACE(list);
        EXPECT_EQ(EosConnectionHandler::subscriptionAddress(list), address);
    }
}

TEST(EosHandlerWire, LinkLinesReadAsWritten) {
    const QUuid id = QUuid::createUuid();
    const std::string idText = id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    test::expectLoggedMessages({
        {"main connected",
         [&] { Log::tcpConnected("Eos", false, "10.101.90.1", ConnectionStatus::connectedErrors(), id); }, "Info",
         "[Network] Connected to Eos at [10.101.90.1] using TCP for connection " +
             plainText(ConnectionStatus::connectedErrors()) + " (" + idText + ")"},
        {"controls disconnected",
         [&] { Log::tcpDisconnected("Eos", true, "10.101.90.1", ConnectionStatus::disconnected(), id); }, "Info",
         "[Network] Disconnected from Eos controls at [10.101.90.1] for connection " +
             plainText(ConnectionStatus::disconnected()) + " (" + idText + ")"},
        {"main disconnected with an error, the host escaped",
         [&] {
             Log::tcpDisconnectedWithError("Eos", false, "Connection refused", "bad\nhost",
                                           ConnectionStatus::disconnected(QStringLiteral("Connection refused")), id);
         },
         "Error",
         "[Network] Disconnected from Eos with error Connection refused for connection " +
             plainText(ConnectionStatus::disconnected(QStringLiteral("Connection refused"))) +
             " [bad\\nhost] (" + idText + ")"},
    });
}

TEST_F(EosHandlerTest, ALostConsoleIsReportedOnceAndTheHeartbeatBringsItBack) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    ASSERT_TRUE(spinUntil([&] { return subscribed("/eos/cuelist/1001/config/1/0/0"); }));
    events.clear();
    peer->clearReceived();

    peer->close();
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == Case::disconnected &&
               connection->info().controlStatus()->statusCase() == Case::disconnected;
    }));
    ASSERT_EQ(eventKeys().size(), 1u);
    const auto dropKey = eventKeys().front();
    EXPECT_TRUE(dropKey == "EVENT_MESSAGE_CONNECTION_DISCONNECTED" ||
                dropKey == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR")
        << dropKey;

    // The heartbeat's tries against a console that refuses: one warning, however often.
    events.clear();
    for (int i = 0; i < 3; ++i) {
        handler->revive();
        spinFor(150ms);
    }
    ASSERT_TRUE(connection->info().status().error()) << "a refused attempt carries its error";
    // The status shows the generic wording; the event and the log carry the text.
    EXPECT_FALSE(connection->info().status().showError());
    EXPECT_EQ(connection->info().status().label().detail, localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL"));
    ASSERT_TRUE(connection->info().controlStatus().has_value());
    EXPECT_FALSE(connection->info().controlStatus()->showError());
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});

    // Back: connected again once it answers, and every list is subscribed again.
    ASSERT_TRUE(peer->listen());
    events.clear();
    connectBoth();
    ASSERT_TRUE(spinUntil([&] { return subscribed("/eos/cuelist/1001/config/1/0/0"); }));
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_CONNECTED"});
}

// An empty host read from a show is not dialled (it would reach this
// computer): both links show the reason, told once however often the
// heartbeat tries.
TEST_F(EosHandlerTest, AStoredEmptyHostIsNotDialledAndSaysWhyOnce) {
    auto json = connection->encode();
    json["hostname"] = "";
    connection = EosConnection::decode(json);
    connection->setPortableSettings(&document);
    makeHandler();
    const auto lines = test::appLines().size();
    const auto reason = localized("CONNECTION_EOS_HOST_EMPTY_ERROR");
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(reason, false));
    EXPECT_EQ(connection->info().controlStatus(), ConnectionStatus::disconnected(reason, false));
    for (int i = 0; i < 3; ++i) handler->revive();
    handler->restart();
    spinFor(300ms);
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
    EXPECT_EQ(test::appLinesSince(lines, "Disconnected from Eos with error " + reason.toStdString()).size(), 1u);
    EXPECT_TRUE(test::appLinesSince(lines, "Connected to Eos").empty());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(reason, false));
}

TEST_F(EosHandlerTest, AControlsDropAloneIsNotRevivedButARestartBringsItBack) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    events.clear();
    peer->dropClients(PeerLink::controls);
    ASSERT_TRUE(spinUntil([&] { return connection->info().controlStatus()->statusCase() == Case::disconnected; }));
    EXPECT_TRUE(eventKeys().empty()) << "the controls link posts no events";
    handler->revive();
    spinFor(200ms);
    EXPECT_FALSE(peer->hasClient(PeerLink::controls));
    EXPECT_TRUE(handler->isStartRequired());
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return peer->hasClient(PeerLink::controls); }));
    EXPECT_TRUE(spinUntil([&] { return connection->info().controlStatus() == ConnectionStatus::connectedErrors(); }));
}

TEST_F(EosHandlerTest, DisablingLeavesBothLinksDisabledWithoutEvents) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    events.clear();
    // What the network model does when the operator disables the connection.
    connection->setEnabled(false);
    connection->info().setStatus(ConnectionStatus::disabled());
    connection->info().setControlStatus(ConnectionStatus::disabled());
    ASSERT_TRUE(handler->isStopRequired());
    handler->stop();
    ASSERT_TRUE(spinUntil([&] { return !peer->hasClient(PeerLink::main) && !peer->hasClient(PeerLink::controls); }));
    spinFor(150ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(connection->info().controlStatus(), ConnectionStatus::disabled());
    EXPECT_TRUE(eventKeys().empty());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isStopRequired());
}

TEST_F(EosHandlerTest, RestartIsRequiredWhenHostOrAFramingChangesAndAGoneConnectionIsLetGo) {
    makeHandler();
    struct EditCase {
        const char* what;
        std::function<void(EosConnection&)> edit;
        bool restart;
    };
    const EditCase cases[] = {
        {"nothing", [](EosConnection&) {}, false},
        {"cue lists only", [](EosConnection& c) { c.setCueLists({1, 5}); }, false},
        {"host", [](EosConnection& c) { c.setHostname(QStringLiteral("127.0.0.9")); }, true},
        {"method", [](EosConnection& c) { c.setMethod(EosConnection::Method::tcpThirdParty); }, true},
        {"controls framing", [](EosConnection& c) { c.setStreamFraming(OSCStreamFraming::plh); }, true},
    };
    const QString host = connection->hostname();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(*connection);
        EXPECT_EQ(handler->isRestartRequired(), c.restart);
        handler->restart(); // the clients follow the settings
        EXPECT_FALSE(handler->isRestartRequired());
        handler->stop();
    }
    connection.reset();
    EXPECT_TRUE(handler->isStopRequired());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isRestartRequired());
    handler->start(); // does nothing
}

TEST_F(EosHandlerTest, NewCueListsAreSubscribedAloneAndRemovedOnesForgotten) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    ASSERT_TRUE(spinUntil([&] { return subscribed("/eos/cuelist/1001/config/1/0/0"); }));
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "Opening", "", 3000, 1500));
    ASSERT_TRUE(spinUntil([&] { return handler->activeCues().at(1).has_value(); }));
    peer->clearReceived();

    handler->setCueLists({1, 5});
    ASSERT_TRUE(spinUntil([&] { return subscribed("/eos/cuelist/1005/config/5/0/0"); }));
    spinFor(100ms);
    EXPECT_EQ(peer->receivedPaths(PeerLink::main), std::vector<std::string>{"/eos/cuelist/1005/config/5/0/0"});

    peer->clearReceived();
    handler->setCueLists({5});
    const auto cues = handler->activeCues();
    EXPECT_EQ(cues.size(), 1u);
    EXPECT_TRUE(cues.count(5));
    EXPECT_TRUE(handler->previousTransitions().empty());
    // A report for the forgotten list is ignored although the console still sends it.
    ASSERT_TRUE(peer->sendCue(1, "13 Go", "", "", 3000, 3000));
    spinFor(150ms);
    EXPECT_FALSE(handler->activeCues().count(1));
    EXPECT_TRUE(peer->receivedPaths(PeerLink::main).empty());
}

TEST_F(EosHandlerTest, ACueReachesOnlyTheWidgetsOfItsListAndItsPhotoFollowsThem) {
    enablePhotos(true, true, true);
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    feeds->add(connection->id(), std::make_shared<test::FakeEosCueHandler>("A", 1, journal));
    feeds->add(connection->id(), std::make_shared<test::FakeEosCueHandler>("B", 1, journal));
    feeds->add(connection->id(), std::make_shared<test::FakeEosCueHandler>("list2", 2, journal));
    feeds->add(QUuid::createUuid(), std::make_shared<test::FakeEosCueHandler>("other", 1, journal));
    connectBoth();

    ASSERT_TRUE(peer->sendCue(1, "12 Go", "Opening", "house", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 1; }));
    const auto cue = handler->activeCues().at(1);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->number, QStringLiteral("12"));
    EXPECT_EQ(cue->label, QStringLiteral("Opening"));
    EXPECT_EQ(cue->note, QStringLiteral("house"));
    EXPECT_EQ(cue->duration, 3000);
    EXPECT_EQ(cue->timeRemaining, 3000);

    const auto entries = journal->entries();
    ASSERT_EQ(entries.size(), 3u) << "two widgets of list 1, then the photo";
    EXPECT_EQ(countOf(journal->texts(), "update:A:12"), 1);
    EXPECT_EQ(countOf(journal->texts(), "update:B:12"), 1);
    EXPECT_EQ(entries[2].what, "photo:1-12:Execute");
    EXPECT_GE(entries[2].at - entries[1].at, EosConnectionHandler::cuePhotoDelay);
    EXPECT_EQ(photos[0].tags.cueNumber, QStringLiteral("12"));
    EXPECT_EQ(photos[0].tags.cueScope, std::vector<QString>{QStringLiteral("1")});
    EXPECT_EQ(photos[0].tags.cueTrigger, Action::execute);
    EXPECT_EQ(photos[0].tags.consoleFamily, CuePhotoConsoleFamily::eos);

    // The same cue again changes nothing; its end is a complete.
    journal->clear();
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "Opening", "house", 3000, 3000));
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "Opening", "house", 3000, 0));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 2; }));
    EXPECT_EQ(journal->texts(),
              (std::vector<std::string>{"update:A:12", "update:B:12", "photo:1-12:Complete"}));
    EXPECT_EQ(handler->activeCues().at(1)->received, cue->received);
}

TEST_F(EosHandlerTest, AStompIsTakenAtOnceBeforeTheNewCueReachesTheWidgets) {
    enablePhotos(true, false, true);
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    feeds->add(connection->id(), std::make_shared<test::FakeEosCueHandler>("A", 1, journal));
    connectBoth();
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "", "", 3000, 1500));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 1; }));
    journal->clear();

    ASSERT_TRUE(peer->sendCue(1, "13 Go", "", "", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 3; }));
    const auto texts = journal->texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], "photo:1-13:Execute");
    // The stomp of 12 is queued before the push of 13; which of the two
    // threads runs first is not fixed, but the photo order is.
    EXPECT_EQ(photos[1].tags.cueTrigger, Action::stomp);
    EXPECT_EQ(photos[1].tags.cueNumber, QStringLiteral("12"));
    EXPECT_EQ(photos[2].tags.cueTrigger, Action::execute);
    const auto transitions = handler->previousTransitions();
    ASSERT_TRUE(transitions.count(1));
    EXPECT_EQ(transitions.at(1).previousCue.number, QStringLiteral("12"));
    EXPECT_EQ(transitions.at(1).transitionedAt, handler->activeCues().at(1)->received);

    // A cue that had run to its end is not stomped.
    ASSERT_TRUE(peer->sendCue(1, "13 Go", "", "", 3000, 0));
    ASSERT_TRUE(peer->sendCue(1, "14 Go", "", "", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 4; }));
    spinFor(150ms);
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[3].tags.cueTrigger, Action::execute);
    EXPECT_EQ(photos[3].tags.cueNumber, QStringLiteral("14"));
}

TEST_F(EosHandlerTest, PhotosAreNotLostWithoutWidgetsOrWithAWidgetThatNeverFinishes) {
    enablePhotos(true, true, true);
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    // No widget on the list: at once.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "", "", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 1; }));
    EXPECT_LT(journal->entries().back().at - sent, 300ms);

    // A widget that never reports back: after the guard.
    feeds->add(connection->id(), std::make_shared<test::FakeEosCueHandler>("stuck", 1, journal, false));
    journal->clear();
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "", "", 3000, 0));
    ASSERT_TRUE(spinUntil([&] { return photos.size() == 2; }));
    const auto entries = journal->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].what, "update:stuck:12");
    EXPECT_GE(entries[1].at - entries[0].at, 400ms);
}

TEST_F(EosHandlerTest, RefreshGivesElapsedWidgetsTheirRunningStateBeforeAnyCue) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    connection->setCueLists({1, 5});
    makeHandler();
    feeds->add(connection->id(), std::make_shared<test::FakeEosElapsedHandler>("E1", 1, journal));
    feeds->add(connection->id(), std::make_shared<test::FakeEosElapsedHandler>("E5", 5, journal));
    connectBoth();
    ASSERT_TRUE(peer->sendCue(1, "12 Go", "", "", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return journal->entries().size() == 1; }));
    spinFor(30ms);
    ASSERT_TRUE(peer->sendCue(1, "13 Go", "", "", 3000, 3000));
    ASSERT_TRUE(spinUntil([&] { return journal->entries().size() == 2; }));
    journal->clear();

    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] { return journal->entries().size() == 3; }));
    spinFor(100ms);
    const auto texts = journal->texts();
    ASSERT_EQ(texts.size(), 3u) << "list 5 has neither a cue nor a transition: no running state";
    EXPECT_EQ(texts[0].substr(0, 11), "running:E1:");
    EXPECT_EQ(texts[0].substr(11, 2), "Y:");
    EXPECT_GE(std::stoi(texts[0].substr(13)), 30) << "how long cue 12 ran, in ms";
    EXPECT_EQ(texts[1], "update:E1:13");
    EXPECT_EQ(texts[2], "update:E5:-");
}

TEST_F(EosHandlerTest, CommandsComeOnlyFromTheControlsLinkAndConsoleTextIsEscaped) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    ASSERT_TRUE(peer->send(PeerLink::main, "/kestrin/record/start", {}));
    ASSERT_TRUE(peer->send(PeerLink::controls, "/eos/out/kestrin/record/start", {}));
    ASSERT_TRUE(peer->send(PeerLink::controls, "/kestrin/record/stop", {}));
    ASSERT_TRUE(spinUntil([&] { return !commands.texts().empty(); }));
    spinFor(100ms);
    EXPECT_EQ(commands.texts(), std::vector<std::string>{"/kestrin/record/stop"});

    const std::string marker = "line" + std::to_string(::getpid());
    ASSERT_TRUE(peer->send(PeerLink::main, "/eos/out/event/logmessage", {marker + "\nforged [Error] line"}));
    ASSERT_TRUE(spinUntil([&] {
        const auto line = test::lastLineEndingWith(test::appLines(), marker + "\\nforged [Error] line");
        return line && line->find("Eos log message: ") != std::string::npos;
    }));
}

// A run of the same parse error is one line; data that is no OSC at all
// (neither message nor bundle, whatever its size) none.
TEST_F(EosHandlerTest, ARunOfTheSameParseErrorIsLoggedOnceAndDataThatIsNoOSCIsNotLogged) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    const auto before = test::appLines();
    const auto parseLines = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Failed to parse OSC message with error: ") != std::string::npos;
        });
    };
    const std::vector<std::uint8_t> noOSC{'x', 'y', 'z', 'z', 'y'};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(peer->sendBytes(PeerLink::main, noOSC));
    // An int32 argument that the packet does not hold, three times.
    const std::vector<std::uint8_t> broken{'/', 'e', 'o', 's', '/', 'x', 0, 0, ',', 'i', 0, 0};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(peer->sendBytes(PeerLink::main, broken));
    ASSERT_TRUE(peer->sendShowName(PeerLink::main)); // the link still carries messages
    ASSERT_TRUE(spinUntil([&] { return parseLines(test::appLines()) > parseLines(before); }));
    spinFor(200ms);
    const auto after = test::appLines();
    EXPECT_EQ(parseLines(after) - parseLines(before), 1);
    EXPECT_TRUE(test::lastLineEndingWith(after, "> [OSC] Failed to parse OSC message with error: the address, type "
                                                "tags or an argument run past the end of the message, or a type is "
                                                "unknown"));
    EXPECT_TRUE(handler->isLinkConnected(EosConnectionHandler::Link::main));
}

// Failures of one kind whose texts differ (each quotes its own sizes) are
// still one run: one line, not one per packet.
TEST_F(EosHandlerTest, ParseErrorsThatDifferOnlyInTheirSizesAreLoggedOnce) {
    makePeer(EosConnection::Method::tcpRfrEmulation, OSCStreamFraming::slip);
    makeHandler();
    connectBoth();
    const auto before = test::appLines();
    const auto parseLines = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Failed to parse OSC message with error: ") != std::string::npos;
        });
    };
    // Packets of sizes that are no multiple of four: each text quotes its own size.
    for (const std::size_t size : {5, 6, 7, 9, 10, 11, 13}) {
        std::vector<std::uint8_t> broken(size, 'a');
        broken[0] = '/';
        ASSERT_TRUE(peer->sendBytes(PeerLink::main, broken));
    }
    ASSERT_TRUE(peer->sendShowName(PeerLink::main));
    ASSERT_TRUE(spinUntil([&] { return parseLines(test::appLines()) > parseLines(before); }));
    spinFor(200ms);
    EXPECT_EQ(parseLines(test::appLines()) - parseLines(before), 1);
}

TEST_F(EosHandlerTest, AnAttemptNobodyAnswersGivesUpAfterTheTimeout) {
    // An address on the test network's veth pair where no host answers.
    connection->setHostname(QStringLiteral("192.0.2.77"));
    makeHandler();
    const auto started = std::chrono::steady_clock::now();
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == Case::disconnected; }, 3s));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 2500ms);
    EXPECT_EQ(connection->info().status().error(),
              QString::fromStdString(std::make_error_code(std::errc::timed_out).message()));
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"});
}

} // namespace
} // namespace kestrin
