// QLab connections headless against the fake QLab server, reached at a typed
// host and port, through the running network model: the workspace opens,
// its cue lists load, the widget data feed follows the server's pushes, a
// dropped server is reported and reconnected, the passcode is asked for and
// never logged, and what no QLab would send is survived.
#include "QLabTestSupport.h"

#include "support/JournalLines.h"
#include "support/LogLines.h"

#include <QCoreApplication>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

std::string idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

class QLabSessionTest : public test::QLabBench {
protected:
    void SetUp() override {
        QLabBench::SetUp();
        workspace = test::typicalWorkspace();
        server.setWorkspaces({workspace});
        main = workspace.lists[0].id;
        connection = addManual(workspace, server.port());
        feeds->add(connection->id(), active);
        feeds->add(connection->id(), latestAudio);
        feeds->add(connection->id(), latestVideoOfMain);
        feeds->add(connection->id(), playhead);
    }

    std::shared_ptr<QLabWorkspace> liveWorkspace() const { return service ? service->workspace(connection->workspaceId()) : nullptr; }

    std::vector<QString> listNames() const {
        std::vector<QString> names;
        if (auto w = liveWorkspace())
            for (const auto& entry : w->cueLists()) names.push_back(entry.name);
        return names;
    }

    bool openAndLoad() {
        startModel();
        return spinUntil([&] { return connected(*connection) && listNames().size() == 2; }, 10000ms);
    }

    // The workspace's session lines: debug lines of the system journal
    // ("qlabkit"), never in the application's own log.
    std::vector<std::string> sessionLines() const {
        return journal.messages(SystemLog::Level::debug, "qlabkit", "[QLab Workspace] ");
    }
    // Its error lines there.
    std::vector<std::string> errorLines(const std::string& text) const {
        return journal.messages(SystemLog::Level::error, "qlabkit", text);
    }

    test::JournalLines journal;
    test::DebugLines debugLines;
    test::FakeQLabServer server;
    test::FakeQLabWorkspace workspace;
    QUuid main;
    std::shared_ptr<QLabConnection> connection;
    std::shared_ptr<test::ActiveWidget> active = std::make_shared<test::ActiveWidget>();
    std::shared_ptr<test::LatestWidget> latestAudio = std::make_shared<test::LatestWidget>(QLabCueType::audio, QUuid());
    std::shared_ptr<test::LatestWidget> latestVideoOfMain =
        std::make_shared<test::LatestWidget>(QLabCueType::video, QUuid());
    std::shared_ptr<test::PlayheadWidget> playhead = std::make_shared<test::PlayheadWidget>(QUuid());
};

TEST_F(QLabSessionTest, AManualHostOpensTheWorkspaceAndItsCueListsLoadInNameOrder) {
    const auto linesBefore = test::appLines().size();
    ASSERT_TRUE(openAndLoad()) << "status: " << static_cast<int>(connection->info().status().statusCase());
    EXPECT_EQ(sessionLines(), (std::vector<std::string>{"[QLab Workspace] Connecting", "[QLab Workspace] Client Connected",
                                                        "[QLab Workspace] Connected view:Y"}));
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[QLab Workspace] ").empty());
    EXPECT_TRUE(debugLines.containing("[QLab Workspace] ").empty());
    EXPECT_EQ(listNames(), (std::vector<QString>{QStringLiteral("band"), QStringLiteral("Main")}));
    EXPECT_TRUE(liveWorkspace()->canView());
    EXPECT_TRUE(spinUntil([&] { return eventCount("EVENT_MESSAGE_CONNECTION_CONNECTED") == 1; }));
    // The line says where its workspace was reached and names the connection
    // by its status and identifier.
    const auto connectedLines = test::appLinesSince(linesBefore, "Connected to QLab workspace using ");
    ASSERT_EQ(connectedLines.size(), 1u);
    EXPECT_TRUE(connectedLines[0].ends_with("[Network] Connected to QLab workspace using 127.0.0.1:" +
                                            std::to_string(server.port()) + " for connection connected (" +
                                            idText(connection->id()) + ") | View: Y"))
        << connectedLines[0];
    // The subscriptions of a session with view permission went out once.
    EXPECT_EQ(server.count("/updates"), 1u);
    EXPECT_EQ(server.count("/workspace/" + QLabReplies::oscText(workspace.id) + "/listen/cue/start/uniqueID"), 1u);
    // Every list's values, then the cue tree: the group's child is known.
    ASSERT_TRUE(spinUntil([&] {
        bool found = false;
        QLabWorkspace::queue()->sync([&] {
            const auto& lists = liveWorkspace()->privateCueLists();
            const auto it = lists.find(main);
            found = it != lists.end() && it->second->childCueIds().count(workspace.lists[0].cues[3].children[0].id);
        });
        return found;
    }));
}

TEST_F(QLabSessionTest, TheFeedFollowsCueStartsStopsAndThePlayhead) {
    // The latest and playhead widgets are bound to the list "Main".
    latestAudio = std::make_shared<test::LatestWidget>(QLabCueType::audio, main);
    playhead = std::make_shared<test::PlayheadWidget>(main);
    auto otherList = std::make_shared<test::PlayheadWidget>(workspace.lists[1].id);
    feeds->add(connection->id(), latestAudio);
    feeds->add(connection->id(), playhead);
    feeds->add(connection->id(), otherList);
    ASSERT_TRUE(openAndLoad());
    const auto& cues = workspace.lists[0].cues;

    server.startCue(workspace.id, cues[0].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = active->pushes.all();
        return !pushes.empty() && pushes.back().size() == 1 && pushes.back()[0].id == cues[0].id;
    })) << "the running cue never reached the active-cue widget";
    const auto running = active->pushes.all().back()[0];
    EXPECT_EQ(running.state.kind, QLabCueState::Case::running);
    EXPECT_EQ(running.name, QStringLiteral("Sound 1"));
    EXPECT_EQ(running.type, QLabCueType::audio);
    EXPECT_TRUE(running.isRoot);
    // What reaches the widgets is no "data received" of the connection: the
    // handler's flag stays as a restart left it.
    EXPECT_FALSE(handlerOf(*connection)->hasReceivedData());
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = latestAudio->pushes.all();
        return !pushes.empty() && pushes.back() && pushes.back()->id == cues[0].id;
    })) << "the latest audio cue never reached its widget";
    EXPECT_EQ(latestAudio->pushes.all().back()->state.kind, QLabCueState::Case::latest);

    server.movePlayhead(workspace.id, main, cues[1].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = playhead->pushes.all();
        return !pushes.empty() && pushes.back().first && pushes.back().first->id == cues[1].id;
    }));
    EXPECT_FALSE(playhead->pushes.all().back().second);
    server.movePlayhead(workspace.id, main, cues[2].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto p = playhead->pushes.all();
        return !p.empty() && p.back().first && p.back().first->id == cues[2].id && p.back().second &&
               p.back().second->id == cues[1].id;
    })) << "the previous playhead cue is not carried";
    EXPECT_TRUE(std::all_of(otherList->pushes.all().begin(), otherList->pushes.all().end(),
                            [](const auto& p) { return !p.first; }))
        << "a widget of the other list was given this list's playhead";

    server.stopCue(workspace.id, cues[0].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = active->pushes.all();
        return !pushes.empty() && pushes.back().empty();
    })) << "the stopped cue stayed in the active-cue widget";

    // A second start of another audio cue records the transition from the first.
    server.startCue(workspace.id, cues[2].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto t = handlerOf(*connection)->transitions();
        const auto list = t.find(main);
        return list != t.end() && list->second.count(QLabCueType::audio) &&
               list->second.at(QLabCueType::audio).previousCue.id == cues[0].id;
    }));
    // After a composition switch the latest-elapsed widget gets its cue and transition at once.
    handlerOf(*connection)->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] {
        const auto e = latestAudio->elapsed.all();
        return !e.empty() && e.back().first && e.back().first->id == cues[2].id && e.back().second;
    }));
}

TEST_F(QLabSessionTest, ADroppedServerIsReportedAndReconnected) {
    ASSERT_TRUE(openAndLoad());
    const auto linesBefore = test::appLines().size();
    server.dropConnections();
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 5000ms));
    // The peer closed in order: no error.
    const auto lines = sessionLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[QLab Workspace] Client Disconnected"), 1);
    EXPECT_TRUE(connection->info().status().showError());
    EXPECT_TRUE(spinUntil([&] {
        return eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED") +
                   eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") >= 1;
    }));
    const auto lostLines = test::appLinesSince(linesBefore, "Disconnected from QLab workspace using ");
    ASSERT_FALSE(lostLines.empty());
    EXPECT_TRUE(lostLines[0].ends_with("[Network] Disconnected from QLab workspace using 127.0.0.1:" +
                                       std::to_string(server.port()) + " for connection disconnected(nil) (" +
                                       idText(connection->id()) + ")"))
        << lostLines[0];
    // The network model's heartbeat brings it back.
    ASSERT_TRUE(spinUntil([&] { return connected(*connection) && listNames().size() == 2; }, 10000ms));
    EXPECT_TRUE(spinUntil([&] { return eventCount("EVENT_MESSAGE_CONNECTION_CONNECTED") == 2; }));
}

// A thump answered "denied" takes View away: the line names the connection
// by its new status and identifier.
TEST_F(QLabSessionTest, AWithdrawnViewPermissionIsLoggedWithTheConnectionsStatus) {
    ASSERT_TRUE(openAndLoad());
    const auto linesBefore = test::appLines().size();
    const std::string ws = QLabReplies::oscText(workspace.id);
    const std::string thump = "/workspace/" + ws + "/thump";
    server.sendReply("/reply" + thump, R"({"workspace_id":")" + ws + R"(","address":")" + thump +
                                           R"(","status":"denied"})");
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::connectedErrors;
    }, 5000ms));
    const auto lines = test::appLinesSince(linesBefore, "QLab workspace permissions changed");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(
        "[Network] QLab workspace permissions changed for connection connectedErrors(Optional(\"The workspace does "
        "not grant View permission with this passcode.\")) (" + idText(connection->id()) + ") | View: N"))
        << lines[0];
}

TEST_F(QLabSessionTest, UnansweredThumpsEndTheSessionAndItComesBackWhenTheServerAnswersAgain) {
    ASSERT_TRUE(openAndLoad());
    const auto linesBefore = test::appLines().size();
    server.setAnswersThumps(false);
    ASSERT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 5000ms));
    // The session ends as a disconnect does, with no line of its own.
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[QLab Workspace] ").empty());
    const auto lines = sessionLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[QLab Workspace] Disconnecting"), lines.end());
    server.setAnswersThumps(true);
    ASSERT_TRUE(spinUntil([&] { return connected(*connection); }, 10000ms));
}

// Thump replies nobody asked for, in a burst and then as a steady stream:
// the heartbeat stays one chain, a thump at most once per interval after a
// reply, and the session every thump of which is answered stays up.
TEST_F(QLabSessionTest, ThumpRepliesNobodyAskedForKeepOneHeartbeatAndTheSession) {
    ASSERT_TRUE(openAndLoad());
    const std::string ws = QLabReplies::oscText(workspace.id);
    const std::string thump = "/workspace/" + ws + "/thump";
    const std::string reply = R"({"workspace_id":")" + ws + R"(","address":")" + thump +
                              R"(","status":"ok","data":"thump"})";
    const auto disconnectsBefore =
        eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED") + eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
    const auto thumpsBefore = server.count(thump);
    const auto start = std::chrono::steady_clock::now();
    // A burst the checked builds also read well inside a thump interval.
    for (int i = 0; i < 300; ++i) server.sendReply("/reply" + thump, reply);
    bool stayedUp = true;
    for (int round = 0; round < 12; ++round) {
        server.sendReply("/reply" + thump, reply);
        spinFor(150ms);
        stayedUp = stayedUp && connected(*connection);
    }
    const auto thumps = server.count(thump) - thumpsBefore;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto interval = fastTiming().thumpInterval;
    // One chain sends a thump no sooner than an interval after the reply before it.
    EXPECT_LE(thumps, static_cast<std::size_t>(elapsed / interval) + 2) << thumps << " thumps";
    EXPECT_TRUE(stayedUp);
    EXPECT_TRUE(connected(*connection));
    EXPECT_EQ(eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED") +
                  eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"),
              disconnectsBefore);
    // Once the stream stops the heartbeat goes on by itself.
    const auto quiet = server.count(thump);
    ASSERT_TRUE(spinUntil([&] { return server.count(thump) >= quiet + 2; }, 5000ms));
    EXPECT_TRUE(connected(*connection));
}

TEST_F(QLabSessionTest, AServerThatGoesQuietIsCutOffAndTheConnectionSaysWhy) {
    server.setSilent(true);
    startModel();
    // Its workspace list never comes: the connection waits for the server.
    ASSERT_TRUE(spinUntil([&] { return server.count("/workspaces") >= 2; }, 5000ms));
    EXPECT_FALSE(connected(*connection));
    // Once the list is known and the server goes quiet again, its list goes
    // stale: it is cut off quietly, and the connection shows why it waits.
    server.setSilent(false);
    ASSERT_TRUE(spinUntil([&] { return liveWorkspace() != nullptr; }, 5000ms));
    server.setSilent(true);
    const auto linesBefore = test::appLines().size();
    server.dropConnections();
    const auto notConnected = ConnectionStatus::disconnected(localized("CONNECTION_QLAB_WORKSPACE_MISSING_ERROR"), true);
    const auto notListed = ConnectionStatus::disconnected(localized("CONNECTION_QLAB_SERVER_DISCONNECTED_ERROR"), true);
    ASSERT_TRUE(spinUntil([&] {
        const auto& servers = service->subscribedServers();
        return servers.size() == 1 && servers[0]->workspaces().empty();
    }, 10000ms));
    ASSERT_TRUE(spinUntil([&] {
        const auto status = connection->info().status();
        return status == notConnected || status == notListed;
    }, 10000ms)) << "status case " << static_cast<int>(connection->info().status().statusCase());
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[QLab Server] No workspace list").empty());
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[QLab Workspace] ").empty());
}

// What the service finds when it prepares a connection's workspace: a server
// not reached, a workspace it does not list, a QLab too old to follow.
enum class Unopenable { noServerAtTheAddress, workspaceNotListed, qLabTooOld };

struct PrepareCase {
    const char* name;
    Unopenable arrangement;
    const char* error;
};

class QLabPrepareTest : public QLabSessionTest, public ::testing::WithParamInterface<PrepareCase> {
protected:
    void arrange(Unopenable arrangement) {
        switch (arrangement) {
        case Unopenable::noServerAtTheAddress: {
            std::uint16_t port = 0;
            {
                test::FakeQLabServer gone;
                port = gone.port();
            }
            connection->setPort(port);
            connection->setWorkspaceId({QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), port), workspace.id});
            break;
        }
        case Unopenable::workspaceNotListed:
            connection->setWorkspaceId(
                {QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), server.port()), QUuid::createUuid()});
            break;
        case Unopenable::qLabTooOld:
            workspace.version = "5.2.9";
            server.setWorkspaces({workspace});
            break;
        }
    }
};

TEST_P(QLabPrepareTest, AWorkspaceThatCannotBeOpenedSaysWhyOnce) {
    arrange(GetParam().arrangement);
    startModel();
    const auto expected = ConnectionStatus::disconnected(localized(GetParam().error), true);
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == expected; }, 5000ms))
        << "status case " << static_cast<int>(connection->info().status().statusCase());
    // Told once, however many revivals find it again; nothing is asked of the workspace.
    ASSERT_TRUE(spinUntil([&] { return eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") >= 1; }));
    const auto told = eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
    spinFor(800ms);
    EXPECT_EQ(eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), told);
    EXPECT_EQ(connection->info().status(), expected);
    EXPECT_EQ(server.count("/workspace/" + QLabReplies::oscText(workspace.id) + "/connect"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, QLabPrepareTest,
    ::testing::Values(PrepareCase{"NoServerAtTheAddress", Unopenable::noServerAtTheAddress,
                                  "CONNECTION_QLAB_WORKSPACE_MISSING_ERROR"},
                      PrepareCase{"WorkspaceNotListed", Unopenable::workspaceNotListed,
                                  "CONNECTION_QLAB_SERVER_DISCONNECTED_ERROR"},
                      PrepareCase{"QLabTooOld", Unopenable::qLabTooOld, "CONNECTION_QLAB_UNSUPPORTED_VERSION_ERROR"}),
    [](const ::testing::TestParamInfo<PrepareCase>& info) { return std::string(info.param.name); });

TEST_F(QLabSessionTest, APasscodeIsAskedForRefusedWhenWrongAndNeverLogged) {
    workspace.passcode = "4518";
    server.setWorkspaces({workspace});
    connection->setNeedsPasscode(true);
    connection->setPasscode(QStringLiteral("9902"));
    const auto linesBefore = test::appLines().size();
    startModel();
    const auto badPass = ConnectionStatus::disconnected(localized("CONNNECTION_QLAB_WORKSPACE_BAD_PASS_ERROR"), true);
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == badPass; }, 10000ms));
    EXPECT_EQ(sessionLines().back(), "[QLab Workspace] Invalid passcode");
    // A refused passcode is not offered again on the next revivals.
    spinFor(1000ms);
    EXPECT_EQ(server.receivedPasscodes(), std::vector<std::string>{"9902"});

    connection->setPasscode(QStringLiteral("4518"));
    ASSERT_TRUE(spinUntil([&] { return connected(*connection); }, 10000ms));
    EXPECT_EQ(server.receivedPasscodes().back(), "4518");
    auto lines = test::appLinesSince(linesBefore, "");
    for (const auto level : {SystemLog::Level::debug, SystemLog::Level::info, SystemLog::Level::error})
        for (const char* category : {"qlabkit", "nwtcposc", "network"})
            for (auto& line : journal.messages(level, category, "")) lines.push_back(std::move(line));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("4518"), std::string::npos) << line;
        EXPECT_EQ(line.find("9902"), std::string::npos) << line;
    }
}

TEST_F(QLabSessionTest, RepliesNoQLabWouldSendAreBoundedAndTheSessionGoesOn) {
    ASSERT_TRUE(openAndLoad());
    const auto linesBefore = test::appLines().size();
    const std::string ws = QLabReplies::oscText(workspace.id);
    // Three bytes that are no OSC at all: told with the size of what arrived
    // (with the replies in flight, more than the five bytes).
    server.sendRaw({0xC0, 'x', 'y', 'z', 0xC0});
    ASSERT_TRUE(spinUntil([&] {
        return !errorLines("[QLab Workspace] Received unknown data of size ").empty();
    }));
    const auto unknown = errorLines("[QLab Workspace] Received unknown data of size ")[0];
    EXPECT_NE(unknown.find(", with error: the data is neither an OSC message nor an OSC bundle"), std::string::npos)
        << unknown;
    // The stream is read 8192 bytes at a time: a longer frame that does not
    // decode is told with the size of the read that ended it.
    std::vector<std::uint8_t> longFrame(20000, 'x');
    longFrame.insert(longFrame.begin(), 0xC0);
    longFrame.push_back(0xC0);
    server.sendRaw(longFrame);
    ASSERT_TRUE(spinUntil([&] {
        return errorLines("[QLab Workspace] Received unknown data of size ").size() > 1;
    }));
    const auto longUnknown = errorLines("[QLab Workspace] Received unknown data of size ")[1];
    const auto size = std::stoul(longUnknown.substr(longUnknown.find(" of size ") + 9));
    EXPECT_GT(size, 0u) << longUnknown;
    EXPECT_LE(size, 8192u) << longUnknown;
    // A connect reply is told with its text too.
    server.sendReply("/reply/workspace/" + ws + "/connect", "{no connect json");
    ASSERT_TRUE(spinUntil([&] {
        return !errorLines("[QLab Workspace] Failed to decode argument data {no connect json with error: ")
                    .empty();
    }));
    for (int i = 0; i < 200; ++i) server.sendReply("/reply/workspace/" + ws + "/thump", "{not json");
    // A reply for a request never sent, about a cue nobody knows.
    server.sendReply("/reply/workspace/" + ws + "/cue_id/" + QLabReplies::oscText(QUuid::createUuid()) + "/valuesForKeys",
                     R"({"address":"x","status":"ok","data":{"uniqueID":")" +
                         QLabReplies::oscText(QUuid::createUuid()) + R"(","isRunning":true}})");
    // Nested far too deep.
    server.sendReply("/reply/workspace/" + ws + "/cueLists/uniqueIDs",
                     std::string(5000, '[') + std::string(5000, ']'));
    // A reply beyond the largest one read, and a frame that never ends.
    server.sendReply("/reply/workspace/" + ws + "/cueLists/uniqueIDs", std::string(10 << 20, ' '));
    std::vector<std::uint8_t> endless(9 << 20, 0x41);
    endless.insert(endless.begin(), 0xC0);
    server.sendRaw(endless);
    server.sendRaw({0xC0});
    // The session still follows the server.
    const auto& cues = workspace.lists[0].cues;
    server.startCue(workspace.id, cues[1].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = active->pushes.all();
        return !pushes.empty() && !pushes.back().empty() && pushes.back()[0].id == cues[1].id;
    }, 10000ms)) << "the session stopped following the server";
    EXPECT_TRUE(connected(*connection));
    EXPECT_EQ(listNames().size(), 2u);
    // Each bad reply is told with its text, and none in the application's own log.
    EXPECT_TRUE(test::appLinesSince(linesBefore, "[QLab Workspace] ").empty());
    const auto decodeLines = errorLines("[QLab Workspace] Failed to decode argument data ");
    ASSERT_GE(decodeLines.size(), 2u);
    EXPECT_NE(decodeLines[1].find("[QLab Workspace] Failed to decode argument data {not json with error: "),
              std::string::npos)
        << decodeLines[1];
}

// The stop that disabling runs has the last word: a stopped connection
// shows a quiet disconnected, not disabled.
TEST_F(QLabSessionTest, StoppingTheOnlyHandlerEndsTheSessionAndDisablingLeavesItDisconnected) {
    ASSERT_TRUE(openAndLoad());
    auto w = liveWorkspace();
    const auto stopped = ConnectionStatus::disconnected(std::nullopt, false);
    connection->setEnabled(false);
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == stopped; }, 3000ms));
    spinFor(300ms);
    EXPECT_EQ(sessionLines().back(), "[QLab Workspace] Disconnecting");
    EXPECT_EQ(connection->info().status(), stopped);
    EXPECT_FALSE(w->isConnected());
    // Events reach the log on the main thread, in a task of their own.
    EXPECT_TRUE(spinUntil([&] { return eventCount("EVENT_MESSAGE_CONNECTION_DISCONNECTED") >= 1; }));
}

TEST_F(QLabSessionTest, TwoConnectionsShareOneSessionAndOneLeavingKeepsItForTheOther) {
    // A disabled connection first in the list: the revival must not depend on it.
    auto idle = makeQLabConnection();
    idle->setPortableSettings(&document);
    document.list.insert(document.list.begin(), {idle});
    auto second = addManual(workspace, server.port());
    auto secondActive = std::make_shared<test::ActiveWidget>();
    feeds->add(second->id(), secondActive);
    ASSERT_TRUE(openAndLoad());
    ASSERT_TRUE(spinUntil([&] { return connected(*second); }, 5000ms));
    EXPECT_EQ(server.count("/workspace/" + QLabReplies::oscText(workspace.id) + "/connect"), 1u)
        << "the shared workspace was connected once";
    connection->setEnabled(false);
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::disconnected(std::nullopt, false); },
                          3000ms));
    EXPECT_TRUE(liveWorkspace()->isConnected());
    EXPECT_TRUE(connected(*second));
    server.startCue(workspace.id, workspace.lists[0].cues[0].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = secondActive->pushes.all();
        return !pushes.empty() && pushes.back().size() == 1;
    }));
}

// A connection that joins a workspace another one has open gets the cues
// already running only when its widgets ask (as after a composition
// switch), not as it joins.
TEST_F(QLabSessionTest, AConnectionJoiningAnOpenWorkspaceGetsItsStateOnlyWhenItsWidgetsAsk) {
    ASSERT_TRUE(openAndLoad());
    const auto& cues = workspace.lists[0].cues;
    server.startCue(workspace.id, cues[0].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = active->pushes.all();
        return !pushes.empty() && pushes.back().size() == 1;
    }));

    auto second = addManual(workspace, server.port());
    auto secondActive = std::make_shared<test::ActiveWidget>();
    feeds->add(second->id(), secondActive);
    model.addHandler(second);
    ASSERT_TRUE(spinUntil([&] { return connected(*second); }, 5000ms));
    ASSERT_TRUE(spinUntil([&] { return handlerOf(*second)->isObservingWorkspace(); }, 3000ms));
    spinFor(300ms);
    drain();
    EXPECT_TRUE(secondActive->pushes.all().empty()) << "joining replayed the workspace's state";

    handlerOf(*second)->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = secondActive->pushes.all();
        return !pushes.empty() && pushes.back().size() == 1 && pushes.back()[0].id == cues[0].id;
    })) << "the widgets' request brought nothing";
}

} // namespace
} // namespace kestrin
