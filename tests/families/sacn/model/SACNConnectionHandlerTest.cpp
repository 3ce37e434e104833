// The sACN input against OLA (olad's E1.31 output, fed by
// ola_streaming_client) and a second source written from E1.31, inside the
// test namespace: OLA's levels reach the widgets of the connection, a
// higher-priority source wins and the merge falls back to OLA when it stops,
// an interface change moves the receiver without a restart, and hostile
// packets are counted.
#include "families/sacn/model/SACNConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "models/network/sacn/SACNSocketPool.h"
#include "families/sacn/model/WidgetSACNHandlers.h"
#include "support/ChildProcess.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MulticastSender.h"
#include "support/RecordedUpdates.h"
#include "support/peers/SACNPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

class FakeLevelWidget : public WidgetSACNHandler {
public:
    void update(const sacn::Levels& universe) override { levels_.add(universe); }
    std::vector<sacn::Levels> levels() const { return levels_.all(); }
    std::optional<sacn::Levels> last() const {
        const auto all = levels();
        if (all.empty()) return std::nullopt;
        return all.back();
    }

private:
    test::RecordedUpdates<sacn::Levels> levels_;
};

// The first of olad's three output universes; each test that feeds OLA takes
// its own, since the tests run at the same time.
std::uint16_t olaUniverse(int index) {
    const char* value = std::getenv("KESTRIN_TEST_OLA_OUTPUT_UNIVERSE");
    return value ? static_cast<std::uint16_t>(std::atoi(value) + index) : 0;
}

QString receiveInterface() {
    const char* value = std::getenv("KESTRIN_TEST_OLA_RECEIVE_INTERFACE");
    return QString::fromLatin1(value ? value : "");
}

// OLA sends what ola_streaming_client hands it, at the priority given.
bool olaSends(std::uint16_t universe, const std::string& levels, int priority = 100) {
    return test::runProgram({"ola_streaming_client", "-u", std::to_string(universe), "-d", levels, "--priority",
                             std::to_string(priority)},
                            5s)
               .exitCode == 0;
}

class SACNHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        universe = olaUniverse(name.find("Priority") != std::string::npos    ? 1
                               : name.find("Interface") != std::string::npos ? 2
                               : name.find("Hostile") != std::string::npos   ? 5 // no OLA output there
                               : name.find("Bursts") != std::string::npos    ? 4 // nor there
                                                                             : 0);
        if (universe == 0) GTEST_SKIP() << "the test services did not start olad (Debian package ola)";
        EventStore::install(&events);
        connection = makeSACNConnection();
        // olad sends out of its side of its veth pair and does not loop back:
        // its packets are read on the other side.
        connection->setInterface(receiveInterface());
        connection->setUniverse(universe);
        connection->setEnabled(true);
        feeds->add(connection->id(), widget);
        feeds->add(QUuid::createUuid(), otherConnection);
    }
    void TearDown() override {
        if (handler) handler->stop();
        model.setHandlers(ConnectionKind::sACN, {});
        handler.reset();
        test::spinFor(50ms);
        EventStore::install(nullptr);
    }
    void start() {
        handler = SACNConnectionHandler::make(connection, &model, feeds);
        model.setHandlers(ConnectionKind::sACN, {handler});
        handler->start();
    }
    // The peer's packet, with its own sequence.
    void peerSends(std::uint8_t priority, std::vector<std::uint8_t> slots, std::uint8_t options = 0) {
        test::sacnpeer::Packet p;
        p.cid.fill(0xAB);
        p.priority = priority;
        p.universe = universe;
        p.slots = std::move(slots);
        p.sequence = sequence++;
        p.options = options;
        sender.send(test::sacnpeer::group(universe), 5568, test::sacnpeer::encode(p));
    }
    bool widgetShows(std::uint8_t slot1) {
        const auto last = widget->last();
        return last && (*last)[0] == slot1;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeLevelWidget> widget = std::make_shared<FakeLevelWidget>();
    std::shared_ptr<FakeLevelWidget> otherConnection = std::make_shared<FakeLevelWidget>();
    test::MulticastSender sender{"198.51.100.1"}; // out of olad's side, as a second source beside it
    std::shared_ptr<SACNConnection> connection;
    std::shared_ptr<SACNConnectionHandler> handler;
    std::uint16_t universe = 0;
    std::uint8_t sequence = 0;
};

TEST_F(SACNHandlerTest, OLAsLevelsReachTheWidgetsOfTheConnection) {
    start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(spinUntil([&] {
        olaSends(universe, "10,20,30");
        return widgetShows(10);
    }, 10000ms));
    const auto levels = *widget->last();
    EXPECT_EQ(levels[1], 20);
    EXPECT_EQ(levels[2], 30);
    EXPECT_EQ(levels[3], 0);
    EXPECT_TRUE(otherConnection->levels().empty());
    // The same levels again are no new frame for the widgets.
    const auto updates = widget->levels().size();
    olaSends(universe, "10,20,30");
    test::spinFor(300ms);
    feeds->queue()->sync([] {});
    EXPECT_EQ(widget->levels().size(), updates);
}

TEST_F(SACNHandlerTest, TheHigherPrioritySourceWinsAndTheMergeFallsBackWhenItStops) {
    start();
    ASSERT_TRUE(spinUntil([&] {
        olaSends(universe, "40");
        return widgetShows(40);
    }, 10000ms));
    // The peer at 150 beats OLA at 100.
    ASSERT_TRUE(spinUntil([&] {
        peerSends(150, {200});
        olaSends(universe, "40");
        return widgetShows(200);
    }, 5000ms));
    // It goes quiet: after the loss timeout OLA's level is back.
    const auto quiet = std::chrono::steady_clock::now();
    ASSERT_TRUE(spinUntil([&] {
        olaSends(universe, "40");
        return widgetShows(40);
    }, 8000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, 2s);
    // Back, then ending its stream: OLA's level returns at once.
    ASSERT_TRUE(spinUntil([&] {
        peerSends(150, {220});
        return widgetShows(220);
    }, 5000ms));
    peerSends(150, {220}, 0x40);
    ASSERT_TRUE(spinUntil([&] {
        olaSends(universe, "40");
        return widgetShows(40);
    }, 1500ms));
}

TEST_F(SACNHandlerTest, AnInterfaceChangeMovesTheReceiverAndAUniverseChangeRestartsIt) {
    start();
    const auto first = handler->receiver();
    connection->setInterface("lo");
    model.applyConnectionSettings(connection);
    EXPECT_EQ(handler->receiver(), first);
    EXPECT_FALSE(handler->isRestartRequired());
    connection->setInterface(receiveInterface());
    model.applyConnectionSettings(connection);
    ASSERT_TRUE(spinUntil([&] {
        olaSends(universe, "77");
        return widgetShows(77);
    }, 10000ms));
    connection->setUniverse(static_cast<std::uint16_t>(universe + 1));
    EXPECT_TRUE(handler->isRestartRequired());
    model.applyConnectionSettings(connection);
    ASSERT_NE(handler->receiver(), first);
    EXPECT_EQ(handler->receiver()->universe(), universe + 1);
    // Data of the old universe no longer counts; the widgets keep the old levels.
    olaSends(universe, "78");
    test::spinFor(300ms);
    feeds->queue()->sync([] {});
    EXPECT_TRUE(widgetShows(77));
}

// The widgets read the levels once a picture: the sockets take their bursts
// half a picture apart, at the pictures' rate of the last turn.
TEST_F(SACNHandlerTest, BurstsAreTakenHalfAPictureApartAtThePicturesRateOfNow) {
    using std::chrono::microseconds;
    start();
    const auto spacing = [&] {
        std::chrono::steady_clock::duration value{};
        handler->queue()->sync([&] { value = handler->receiver()->pool()->burstSpacing(); });
        return value;
    };
    EXPECT_EQ(spacing(), 8ms) << "before any levels";
    const struct {
        const char* name;
        std::chrono::steady_clock::duration framePeriod;
        std::chrono::steady_clock::duration spacing;
    } cases[] = {
        {"29.97 Hz", microseconds(33'366), microseconds(16'683)},
        {"one a second", 1s, 20ms},
        {"no pictures any more", 0s, 8ms},
    };
    std::uint8_t level = 1;
    for (const auto& c : cases) {
        feeds->setFramePeriod(c.framePeriod);
        // New levels each time: the same ones again post no turn.
        EXPECT_TRUE(spinUntil([&] {
            peerSends(100, {level++});
            return spacing() == c.spacing;
        }, 5000ms)) << c.name << ": " << std::chrono::duration_cast<microseconds>(spacing()).count() << " us, "
                    << widget->levels().size() << " levels shown";
    }
}

TEST_F(SACNHandlerTest, AUniverseOutOfRangeIsShownAsDisconnected) {
    connection->setUniverse(0);
    start();
    EXPECT_FALSE(handler->receiver());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(QString("Universe out of range"), false));
}

TEST_F(SACNHandlerTest, HostilePacketsAreCountedAndTheLevelsStay) {
    start();
    ASSERT_TRUE(spinUntil([&] {
        peerSends(100, {90});
        return widgetShows(90);
    }, 5000ms));
    test::sacnpeer::Packet p;
    p.universe = universe;
    p.slots = {1, 2, 3};
    std::string lying = test::sacnpeer::encode(p);
    lying[124] = 100; // count disagrees with the datagram
    std::string badVector = test::sacnpeer::encode(p);
    badVector[21] = 8;
    // Backwards sequence numbers of the peer's own stream.
    test::sacnpeer::Packet late;
    late.cid.fill(0xAB);
    late.universe = universe;
    late.slots = {5};
    late.sequence = static_cast<std::uint8_t>(sequence - 2);
    const std::vector<std::string> hostile = {lying, badVector, test::sacnpeer::encode(late)};
    constexpr int total = 3000;
    ASSERT_TRUE(sender.flood(test::sacnpeer::group(universe), 5568, hostile, total));
    ASSERT_TRUE(test::countSettles([&] { return handler->receiver()->refusedPacketCount(); }, total));
    EXPECT_GE(handler->receiver()->refusedPacketCount(), std::uint64_t(total / 10));
    feeds->queue()->sync([] {});
    EXPECT_TRUE(widgetShows(90));
}

// The feeds, counting the turns that look the widgets up on their queue.
class SACNTurnCountingFeeds : public test::FakeWidgetFeeds {
public:
    std::uint64_t feedsVersion() const override {
        if (SerialQueue::current() == queue().get()) ++turns;
        return FakeWidgetFeeds::feedsVersion();
    }
    mutable std::atomic<int> turns{0};
};

// A universe no widget shows costs the widget queue nothing per packet, and
// a widget bound to it later still gets the next levels, without a refresh.
TEST(SACNHandlerWidgetTurns, AUniverseWithoutWidgetsPostsNoTurnsUntilOneIsBound) {
    NetworkModel model;
    const auto feeds = std::make_shared<SACNTurnCountingFeeds>();
    const auto widget = std::make_shared<FakeLevelWidget>();
    auto connection = makeSACNConnection();
    connection->setUniverse(7);
    const auto handler = SACNConnectionHandler::make(connection, &model, feeds);
    ASSERT_TRUE(handler->receiver());
    const auto merged = [&](std::uint8_t slot1) {
        sacn::Levels levels{};
        levels[0] = slot1;
        SACNConnectionHandler::queue()->sync(
            [&] { handler->receiverMergedData(*handler->receiver(), 7, levels); });
    };
    // Each a frame apart, as a steady source sends them.
    const auto sendFrames = [&](std::uint8_t first, int count) {
        for (int i = 0; i < count; ++i) {
            merged(std::uint8_t(first + i));
            test::spinFor(25ms);
        }
        feeds->queue()->sync([] {});
    };
    // One turn, and its walk over, before the next levels come.
    const auto oneTurn = [&](std::uint8_t slot1) {
        const int before = feeds->turns.load();
        merged(slot1);
        ASSERT_TRUE(spinUntil([&] { return feeds->turns.load() > before; }, 5000ms));
        feeds->queue()->sync([] {});
    };
    const auto shows = [&](std::uint8_t slot1) {
        return spinUntil([&] {
            const auto last = widget->last();
            return last && (*last)[0] == slot1;
        }, 5000ms);
    };

    // The first levels find that nobody is bound; the next ones wake nobody.
    oneTurn(1);
    sendFrames(2, 10);
    EXPECT_EQ(feeds->turns.load(), 1);

    feeds->add(connection->id(), widget);
    merged(50);
    EXPECT_TRUE(shows(50));
    sendFrames(51, 5);
    EXPECT_TRUE(shows(55)) << "a bound widget follows the levels";

    // Gone again: quiet again after the turn that finds it gone.
    feeds->remove(connection->id(), widget);
    oneTurn(60);
    const int afterRemoval = feeds->turns.load();
    sendFrames(70, 10);
    EXPECT_EQ(feeds->turns.load(), afterRemoval);
    EXPECT_EQ((*widget->last())[0], 55);
    model.setHandlers(ConnectionKind::sACN, {});
}

} // namespace
} // namespace kestrin
