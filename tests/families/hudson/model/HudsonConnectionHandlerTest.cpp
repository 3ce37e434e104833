// The Hudson connection handler against a sender written from the datagram
// tables, inside the test namespace: the group joined on the chosen
// interface, the merged playback table and the cues each widget is given,
// the refresh of the elapsed histories, the observed states pushed from the
// settings, and hostile datagrams at flood rate.
#include "families/hudson/model/HudsonConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"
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
using State = HudsonCue::State;

constexpr const char* group = "236.11.11.11";

// A datagram as the controller sends it: playback name, cue, state text, label.
std::string datagram(const std::vector<std::tuple<std::string, double, std::string, std::string>>& playbacks,
                     const std::string& scenic = "HS 2") {
    nlohmann::ordered_json json;
    json["hudsonScenic"] = scenic;
    json["playback"] = nlohmann::ordered_json::object();
    for (const auto& [name, cue, state, label] : playbacks)
        json["playback"][name] = {{"cue", cue}, {"state", state}, {"label", label}};
    return json.dump();
}

// Notes what it is given; any thread reads.
template <class Base>
class FakeWidget : public Base {
public:
    explicit FakeWidget(std::optional<QString> playback) : playback_(std::move(playback)) {}
    std::optional<QString> playback() const override { return playback_; }
    void update(const HudsonCueProvider& cue) override { cues_.add(cue); }
    std::vector<HudsonCueProvider> cues() const { return cues_.all(); }
    std::vector<QString> numbers() const {
        std::vector<QString> out;
        for (const auto& cue : cues()) out.push_back(cue.playback + u':' + cue.number);
        return out;
    }

protected:
    const std::optional<QString> playback_;
    test::RecordedUpdates<HudsonCueProvider> cues_;
};

class FakeElapsedWidget : public FakeWidget<WidgetHudsonElapsedHandler> {
public:
    using FakeWidget::FakeWidget;
    void setElapsedHistory(const HudsonElapsedHistory& history) override { histories_.add(history); }
    std::vector<HudsonElapsedHistory> histories() const { return histories_.all(); }

private:
    test::RecordedUpdates<HudsonElapsedHistory> histories_;
};

using FakeCueWidget = FakeWidget<WidgetHudsonCueHandler>;

using test::appLinesSince;

class HudsonHandlerTest
    : public test::CueFeedHandlerFixture<HudsonConnection, HudsonConnectionHandler, ConnectionKind::hudson> {
protected:
    void SetUp() override {
        auto made = makeHudsonConnection();
        made->info().setName(QStringLiteral("Scenery"));
        setUpConnection(std::move(made));
        if (HasFatalFailure()) return;
        feeds->add(connection->id(), latestCue);
        feeds->add(connection->id(), playback2Cue);
        feeds->add(connection->id(), latestElapsed);
        feeds->add(connection->id(), playback1Elapsed);
        feeds->add(QUuid::createUuid(), otherConnection);
        linesBefore = test::appLines().size();
    }
    // Sent again until the latest-cue widget has this many updates.
    bool sendUntilSeen(const std::string& text, std::size_t updates) {
        return spinUntil([&] {
            sender.send(group, port, text);
            return latestCue->cues().size() >= updates;
        }, 3000ms);
    }
    void drainFeeds() {
        HudsonConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }

    std::shared_ptr<FakeCueWidget> latestCue = std::make_shared<FakeCueWidget>(std::nullopt);
    std::shared_ptr<FakeCueWidget> playback2Cue = std::make_shared<FakeCueWidget>(QStringLiteral("2"));
    std::shared_ptr<FakeElapsedWidget> latestElapsed = std::make_shared<FakeElapsedWidget>(std::nullopt);
    std::shared_ptr<FakeElapsedWidget> playback1Elapsed = std::make_shared<FakeElapsedWidget>(QStringLiteral("1"));
    std::shared_ptr<FakeCueWidget> otherConnection = std::make_shared<FakeCueWidget>(std::nullopt);
};

TEST_F(HudsonHandlerTest, CuesFromTheGroupReachEachWidgetByItsPlayback) {
    startHandler();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{group}));
    EXPECT_EQ(
        appLinesSince(linesBefore, "[Network] Listening for Hudson using UDP for connection listening (").size(), 1u);

    ASSERT_TRUE(sendUntilSeen(datagram({{"1", 5, "Running", "Open"}, {"2", 3, "Loaded", "Pre"}}), 1));
    drainFeeds();
    EXPECT_EQ(latestCue->numbers(), std::vector<QString>{"1:5.0"});
    // Loaded is not observed: the widget of playback 2 is not called.
    EXPECT_TRUE(playback2Cue->cues().empty());
    EXPECT_EQ(playback1Elapsed->numbers(), std::vector<QString>{"1:5.0"});
    EXPECT_TRUE(otherConnection->cues().empty());

    // Repeats change nothing; a datagram of playback 2 alone keeps playback 1.
    for (int i = 0; i < 5; ++i) sender.send(group, port, datagram({{"1", 5, "Running", "Open"}}));
    ASSERT_TRUE(sendUntilSeen(datagram({{"2", 4, "Running", "Go"}}), 2));
    drainFeeds();
    EXPECT_EQ(latestCue->numbers(), (std::vector<QString>{"1:5.0", "2:4.0"}));
    EXPECT_EQ(playback2Cue->numbers(), std::vector<QString>{"2:4.0"});
    const auto state = handler->state();
    ASSERT_TRUE(state.info);
    EXPECT_EQ(state.info->playback.playbacks.size(), 2u);
    EXPECT_EQ(state.info->playback.find(QStringLiteral("1"))->label, QStringLiteral("Open"));
    // Only the controller's name changes: the pass runs again with the same cues.
    ASSERT_TRUE(sendUntilSeen(datagram({{"2", 4, "Running", "Go"}}, "HS 3"), 3));
    EXPECT_EQ(handler->refusedDatagramCount(), 0u);
}

TEST_F(HudsonHandlerTest, TheRefreshRestoresElapsedHistoriesAndObservedStatesComeFromTheSettings) {
    startHandler();
    ASSERT_TRUE(sendUntilSeen(datagram({{"1", 1, "Running", "A"}}), 1));
    ASSERT_TRUE(sendUntilSeen(datagram({{"1", 2, "Completed", "B"}}), 2));
    drainFeeds();
    const auto before = playback1Elapsed->cues().size();

    HudsonConnectionHandler::queue()->async([h = handler] { h->refreshWidgets(); });
    ASSERT_TRUE(spinUntil([&] { return playback1Elapsed->cues().size() > before; }));
    ASSERT_EQ(playback1Elapsed->histories().size(), 1u);
    const auto history = playback1Elapsed->histories().front();
    EXPECT_EQ(history.lastPlayback, QStringLiteral("1"));
    ASSERT_TRUE(history.previousTime);
    EXPECT_GT(*history.previousTime, 0.0);
    EXPECT_EQ(history.previousPlayback, QStringLiteral("1"));
    // The redelivered cue carries the start the history names.
    EXPECT_EQ(playback1Elapsed->cues().back().received, history.lastCue);
    ASSERT_EQ(latestElapsed->histories().size(), 1u);

    // Loaded becomes observed through the settings road: the widgets are refreshed.
    connection->setObserveStateLoaded(true);
    connection->setObserveStateCompleted(false);
    const auto cuesBefore = latestCue->cues().size();
    model.applyConnectionSettings(connection);
    ASSERT_TRUE(spinUntil([&] { return handler->state().observedCueStates.count(State::loaded) == 1; }));
    ASSERT_TRUE(spinUntil([&] { return latestCue->cues().size() > cuesBefore; }));
    drainFeeds();
    // Completed is no longer observed: the cue list is empty, the latest cue stays.
    EXPECT_TRUE(handler->state().tracking.cues.empty());
    EXPECT_EQ(latestCue->cues().back().number, QStringLiteral("2.0"));
    // The same set again refreshes nothing.
    const auto afterRefresh = latestCue->cues().size();
    handler->setObservedCueStates(connection->observeStates());
    drainFeeds();
    EXPECT_EQ(latestCue->cues().size(), afterRefresh);
}

TEST_F(HudsonHandlerTest, AFloodOfHostileDatagramsLeavesTheLastGoodCuesAndFewLines) {
    startHandler();
    ASSERT_TRUE(sendUntilSeen(datagram({{"1", 5, "Running", "Open"}}), 1));
    drainFeeds();
    const auto good = handler->state();

    const std::vector<std::string> hostile = {
        R"({"hudsonScenic":"HS","playback":{"1":{"cue":)",                                            // not JSON
        R"({"hudsonScenic":"HS","playback":{"1":{"cue":"6","state":"Running","label":"Wrong"}}})",   // wrong type
        R"({"hudsonScenic":"HS","playback":{"1":)" + std::string(100, '[') + "]}}",                    // deep
        R"({"hudsonScenic":"HS","pad":")" + std::string(40000, 'x') + R"(","playback":{}})",           // oversized
    };
    constexpr int total = 10000;
    ASSERT_TRUE(sender.flood(group, port, hostile, total));
    // Every datagram that arrives is counted.
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    const auto refused = handler->refusedDatagramCount();
    EXPECT_GE(refused, static_cast<std::uint64_t>(total / 10));
    const auto after = handler->state();
    EXPECT_EQ(after.info, good.info);
    EXPECT_EQ(after.tracking.cues, good.tracking.cues);
    drainFeeds();
    EXPECT_EQ(latestCue->cues().size(), 1u);

    handler->stop();
    HudsonConnectionHandler::queue()->sync([] {});
    EXPECT_EQ(appLinesSince(linesBefore, "Dropped a datagram of Hudson from 192.0.2.1").size(), 4u);
    const auto summaries = appLinesSince(linesBefore, " more datagrams of Hudson dropped (");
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
