// The Emtech connection handler against a sender written from the datagram
// tables, inside the test namespace: a player's cue reaches the widgets that
// follow it, a change of the observed states re-sends at once, and hostile
// datagrams at flood rate leave the last good state and few lines.
#include "families/emtech/model/EmtechConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "support/CueFeedHandlerFixture.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MulticastSender.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

struct Player {
    std::int64_t id;
    std::string cue;
    bool active;
};

// A datagram as the controller sends it.
std::string datagram(const std::vector<Player>& players, const std::vector<std::pair<std::string, bool>>& axes = {}) {
    nlohmann::ordered_json json;
    json["empireTechnicalFabricationConsole"] = "ETFC 2";
    json["playbacks"] = nlohmann::ordered_json::array();
    for (const auto& p : players)
        json["playbacks"].push_back({{"ID", p.id}, {"cue", p.cue}, {"label", "Scene " + p.cue}, {"active", p.active}});
    json["axes"] = nlohmann::ordered_json::array();
    for (const auto& [name, enabled] : axes) json["axes"].push_back({{"name", name}, {"enabled", enabled}});
    return json.dump();
}

// A cue as the fakes note it: number@player.
std::string noted(const EmtechCue& cue) { return cue.number.toStdString() + "@" + std::to_string(cue.playback); }

// Notes every cue and seed it is given; any thread.
class FakeCueWidget : public WidgetEmtechElapsedHandler {
public:
    FakeCueWidget(WidgetEmtechCueData data, bool elapsed) : data_(data), elapsed_(elapsed) {}
    WidgetEmtechCueData emtechData() const override { return data_; }
    void update(const EmtechCue& cue) override { cues_.add(noted(cue)); }
    void seed(const EmtechElapsedSeed& seed) override { seeds_.add(seed); }
    std::vector<std::string> cues() const { return cues_.all(); }
    std::vector<EmtechElapsedSeed> seeds() const { return seeds_.all(); }
    bool elapsed() const { return elapsed_; }

private:
    const WidgetEmtechCueData data_;
    const bool elapsed_;
    test::RecordedUpdates<std::string> cues_;
    test::RecordedUpdates<EmtechElapsedSeed> seeds_;
};

// A cue widget proper: not an elapsed one, so it is fed the cue list.
class FakePlainCueWidget : public WidgetEmtechCueHandler {
public:
    explicit FakePlainCueWidget(WidgetEmtechCueData data) : data_(data) {}
    WidgetEmtechCueData emtechData() const override { return data_; }
    void update(const EmtechCue& cue) override { cues_.add(noted(cue)); }
    std::vector<std::string> cues() const { return cues_.all(); }

private:
    const WidgetEmtechCueData data_;
    test::RecordedUpdates<std::string> cues_;
};

class FakeIOWidget : public WidgetEmtechIOHandler {
public:
    explicit FakeIOWidget(std::vector<QString> names) : names_(std::move(names)) {}
    std::vector<QString> observedAxisNames() const override { return names_; }
    void update(const EmtechAxes& axes) override { updates_.add(axes); }
    std::vector<EmtechAxes> updates() const { return updates_.all(); }

private:
    const std::vector<QString> names_;
    test::RecordedUpdates<EmtechAxes> updates_;
};

using test::appLinesSince;

using Observe = WidgetEmtechObservePlaybacks;

class EmtechHandlerTest
    : public test::CueFeedHandlerFixture<EmtechConnection, EmtechConnectionHandler, ConnectionKind::emtech> {
protected:
    void SetUp() override {
        auto made = makeEmtechConnection();
        setUpConnection(std::move(made));
        if (HasFatalFailure()) return;
        for (auto widget : {player2, allPlayers, player5}) feeds->add(connection->id(), widget);
        feeds->add(connection->id(), elapsed2);
        feeds->add(connection->id(), ioWidget);
        feeds->add(connection->id(), quietIO);
        feeds->add(connection->id(), decomposedIO);
        feeds->add(QUuid::createUuid(), otherConnection);
        linesBefore = test::appLines().size();
    }
    bool sendUntil(const std::string& text, const std::function<bool()>& done) {
        return spinUntil([&] {
            sender.send("236.15.15.15", port, text);
            return done();
        }, 3000ms);
    }

    std::shared_ptr<FakePlainCueWidget> player2 = std::make_shared<FakePlainCueWidget>(WidgetEmtechCueData{Observe::playback, 2});
    std::shared_ptr<FakePlainCueWidget> allPlayers = std::make_shared<FakePlainCueWidget>(WidgetEmtechCueData{Observe::all, 2});
    std::shared_ptr<FakePlainCueWidget> player5 = std::make_shared<FakePlainCueWidget>(WidgetEmtechCueData{Observe::playback, 5});
    std::shared_ptr<FakePlainCueWidget> otherConnection = std::make_shared<FakePlainCueWidget>(WidgetEmtechCueData{Observe::all, 1});
    std::shared_ptr<FakeCueWidget> elapsed2 = std::make_shared<FakeCueWidget>(WidgetEmtechCueData{Observe::playback, 2}, true);
    std::shared_ptr<FakeIOWidget> ioWidget = std::make_shared<FakeIOWidget>(std::vector<QString>{QStringLiteral("Lift")});
    std::shared_ptr<FakeIOWidget> quietIO = std::make_shared<FakeIOWidget>(std::vector<QString>{QStringLiteral("Nowhere")});
    // Typed decomposed; the controller sends the name composed.
    std::shared_ptr<FakeIOWidget> decomposedIO =
        std::make_shared<FakeIOWidget>(std::vector<QString>{QString::fromUtf8("Cafe\u0301")});
};

TEST_F(EmtechHandlerTest, APlayersCueReachesTheWidgetsThatFollowIt) {
    startHandler();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{"236.15.15.15"}));
    ASSERT_EQ(appLinesSince(linesBefore, "[Network] Listening for Emtech using UDP").size(), 1u);

    const auto first = datagram({{3, "7", true}, {2, "4", false}}, {{"Lift", true}, {"Caf\u00e9", false}});
    ASSERT_TRUE(sendUntil(first, [&] { return !allPlayers->cues().empty() && !ioWidget->updates().empty(); }));
    // Repeats of the same datagram change nothing.
    for (int i = 0; i < 20; ++i) sender.send("236.15.15.15", port, first);
    ASSERT_TRUE(sendUntil(datagram({{3, "8", true}, {2, "4", false}}, {{"Lift", true}}),
                          [&] { return allPlayers->cues().size() >= 2; }));
    spinFor(100ms);
    EXPECT_EQ(allPlayers->cues(), (std::vector<std::string>{"7@3", "8@3"}));
    // Player 2 is inactive: its cue widget has it, its elapsed widget not.
    EXPECT_EQ(player2->cues(), (std::vector<std::string>{"4@2", "4@2"}));
    EXPECT_TRUE(elapsed2->cues().empty());
    EXPECT_TRUE(player5->cues().empty());
    EXPECT_TRUE(otherConnection->cues().empty());
    EXPECT_TRUE(ioWidget->updates().front().value(QStringLiteral("Lift")).enabled);
    EXPECT_TRUE(quietIO->updates().empty());
    EXPECT_FALSE(decomposedIO->updates().empty()) << "the same name in its other canonical form";
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(EmtechHandlerTest, ObservedStatesFollowTheConnectionAndRefreshSeedsTheElapsedWidgets) {
    startHandler();
    ASSERT_TRUE(sendUntil(datagram({{2, "1", true}}), [&] { return !elapsed2->cues().empty(); }));
    ASSERT_TRUE(sendUntil(datagram({{2, "2", true}}), [&] { return elapsed2->cues().size() >= 2; }));
    const auto cuesBefore = player2->cues().size();

    // Active no longer observed: the cue widgets are re-sent at once, and the
    // player-2 widget gets nothing more; the elapsed widget is seeded first.
    connection->setObserveStateActive(false);
    model.applyConnectionSettings(connection);
    ASSERT_TRUE(spinUntil([&] { return !elapsed2->seeds().empty() && elapsed2->cues().size() >= 3; }));
    const auto seed = elapsed2->seeds().front();
    EXPECT_EQ(seed.player, 2);
    EXPECT_EQ(seed.lastPlaybackNumber, 2);
    ASSERT_TRUE(seed.previousTime);
    EXPECT_GE(*seed.previousTime, 0.0);
    EXPECT_EQ(handler->records().observedStates, (EmtechObservedStates{false, true}));
    spinFor(50ms);
    EXPECT_EQ(player2->cues().size(), cuesBefore);
}

TEST_F(EmtechHandlerTest, AFloodOfHostileDatagramsLeavesTheLastGoodStateAndFewLines) {
    startHandler();
    ASSERT_TRUE(sendUntil(datagram({{1, "5", true}}, {{"Lift", true}}),
                          [&] { return !allPlayers->cues().empty() && !ioWidget->updates().empty(); }));
    spinFor(50ms);
    const auto good = handler->records();

    const std::vector<std::string> hostile = {
        R"({"empireTechnicalFabricationConsole":)",                                                   // not JSON
        R"({"empireTechnicalFabricationConsole":"x","playbacks":[{"ID":"1","cue":"6","label":"","active":true}],"axes":[]})", // wrong type
        R"({"empireTechnicalFabricationConsole":"x","playbacks":)" + std::string(100, '[') + "]",          // deep
        R"({"empireTechnicalFabricationConsole":"x","pad":")" + std::string(40000, 'x') + "\"}",            // oversized
    };
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood("236.15.15.15", port, hostile, total));
    // Every datagram that arrives is counted.
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    const auto refused = handler->refusedDatagramCount();
    EXPECT_GE(refused, static_cast<std::uint64_t>(total / 10));
    const auto after = handler->records();
    EXPECT_EQ(after.info, good.info);
    EXPECT_EQ(after.cues, good.cues);
    spinFor(50ms);
    EXPECT_EQ(allPlayers->cues().size(), 1u);
    EXPECT_EQ(ioWidget->updates().size(), 1u);

    handler->stop();
    EmtechConnectionHandler::queue()->sync([] {});
    EXPECT_EQ(appLinesSince(linesBefore, "Dropped a datagram of Emtech from 192.0.2.1").size(), 4u);
    const auto summaries = appLinesSince(linesBefore, " more datagrams of Emtech dropped (");
    EXPECT_LE(summaries.size(), 8u);
    std::uint64_t summarised = 0;
    for (const auto& line : summaries) {
        const auto tail = line.substr(line.find("> ") + 2);
        summarised += std::stoull(tail.substr(tail.find("] ") + 2));
    }
    EXPECT_EQ(summarised + 4, refused);
}

} // namespace
} // namespace kestrin
