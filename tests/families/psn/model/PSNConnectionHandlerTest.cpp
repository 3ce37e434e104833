// The PosiStageNet handler against the test tracker server inside the test
// namespace: the group joined on the chosen interface, points and names into
// the store and to the PSN widgets of this connection only, units changed
// on the way, and hostile datagrams counted and logged at a limited rate.
#include "families/psn/model/PSNConnectionHandler.h"

#include "families/psn/model/PSNMessages.h"
#include "families/psn/model/WidgetPSNHandlers.h"
#include "support/CueFeedHandlerFixture.h"
#include "support/LogLines.h"
#include "support/RecordedUpdates.h"
#include "support/peers/PSNPeer.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using namespace test::psnpeer;
using test::spinUntil;

constexpr const char* group = "236.10.10.10";

class FakePSNWidget : public WidgetPSNHandler {
public:
    explicit FakePSNWidget(QString address) : address_(std::move(address)) {}
    QString pointAddress() const override { return address_; }
    void update(const AutoPoint& point) override { points_.add(point); }
    std::vector<AutoPoint> points() const { return points_.all(); }

private:
    const QString address_;
    test::RecordedUpdates<AutoPoint> points_;
};

class PSNHandlerTest : public test::CueFeedHandlerFixture<PSNConnection, PSNConnectionHandler, ConnectionKind::psn> {
protected:
    void SetUp() override {
        setUpConnection(makePSNConnection());
        if (HasFatalFailure()) return;
        feeds->add(connection->id(), tracker3);
        feeds->add(connection->id(), tracker9);
        feeds->add(QUuid::createUuid(), otherConnection);
        linesBefore = test::appLines().size();
    }
    bool sendUntil(const std::string& bytes, const std::function<bool()>& seen) {
        return spinUntil([&] {
            sender.send(group, port, bytes);
            return seen();
        }, 3000ms);
    }
    void drain() {
        PSNConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    std::shared_ptr<FakePSNWidget> tracker3 = std::make_shared<FakePSNWidget>("3");
    std::shared_ptr<FakePSNWidget> tracker9 = std::make_shared<FakePSNWidget>("9");
    std::shared_ptr<FakePSNWidget> otherConnection = std::make_shared<FakePSNWidget>("3");
};

TEST_F(PSNHandlerTest, PointsReachTheStoreAndTheWidgetsOfTheirAddress) {
    startHandler();
    handler->automationInput().startFollowing(); // as the preview does
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(connection->multicastReady());
    EXPECT_EQ(handler->udpServer().joinedMulticastGroups(), (std::set<std::string>{group}));

    // Radians read straight into the store round as the reader's list does.
    const auto packet = dataPacket({{3, std::vector<float>{1, 2, 3}, std::vector<float>{3.1415925f, 1, 0}, ""},
                                    {9, std::vector<float>{-1, 0, 0}, std::nullopt, ""},
                                    {12, std::vector<float>{0, 0, 1}, std::nullopt, ""}});
    ASSERT_TRUE(sendUntil(packet, [&] { return !tracker9->points().empty(); }));
    drain();
    ASSERT_EQ(tracker3->points().size(), 1u);
    EXPECT_EQ(tracker3->points()[0].position, (AutoPoint::Vector{1000, 2000, 3000}));
    EXPECT_EQ(tracker3->points()[0].rotation, (AutoPoint::Vector{180.0, 57.29578399658203, 0}));
    EXPECT_EQ(tracker9->points()[0].position[0], -1000.0);
    EXPECT_TRUE(otherConnection->points().empty());
    // Repeats of the same place feed nothing more.
    for (int i = 0; i < 5; ++i) sender.send(group, port, packet);
    test::spinFor(100ms);
    drain();
    EXPECT_EQ(tracker3->points().size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return handler->automationInput().points().size() == 3; }));
    // A point after the first one found, that moves, takes the store's
    // quick way: all six land where they belong.
    ASSERT_TRUE(sendUntil(dataPacket({{3, std::vector<float>{1, 2, 3}, std::vector<float>{3.1415925f, 1, 0}, ""},
                                      {9, std::vector<float>{4, 5, 6}, std::vector<float>{0.5f, 1.5f, 2.5f}, ""},
                                      {12, std::vector<float>{0, 0, 1}, std::nullopt, ""}}),
                          [&] { return tracker9->points().back().position[0] == 4000.0; }));
    drain();
    EXPECT_EQ(tracker9->points().back().position, (AutoPoint::Vector{4000, 5000, 6000}));
    EXPECT_EQ(tracker9->points().back().rotation,
              (AutoPoint::Vector{psn::degreesFromRadians(0.5f), psn::degreesFromRadians(1.5f),
                                 psn::degreesFromRadians(2.5f)}));

    // Names arrive apart and reach the published points.
    ASSERT_TRUE(sendUntil(infoPacket("Stage", {{3, std::nullopt, std::nullopt, "Lead"}}), [&] {
        const auto& points = handler->automationInput().points();
        return !points.empty() && points.front()->address() == "3" && points.front()->name() == QString("Lead");
    }));
    // The widgets' turn comes within a frame of the last one.
    EXPECT_TRUE(spinUntil([&] {
        drain();
        return tracker3->points().back().name == QString("Lead");
    }));
}

// What waits in the socket while the queue is busy is read in one go, in
// order: the hostile datagrams among the good ones (a large one too) are
// refused and counted one by one, and every good one around them is taken.
TEST_F(PSNHandlerTest, AHeldBurstIsReadInOrderAndOnlyItsBadDatagramsAreRefused) {
    startHandler();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Datagram {
        std::string bytes;
        bool refused;
    };
    const std::vector<Datagram> burst{
        {dataPacket({{3, std::vector<float>{1, 0, 0}, std::nullopt, ""}}), false},
        {std::string(10, 'x'), true},
        {dataPacket({{9, std::vector<float>{5, 0, 0}, std::nullopt, ""}}), false},
        {std::string(60000, 'x'), true},
        {dataPacket({{3, std::vector<float>{nan, 0, 0}, std::nullopt, ""}}), true},
        {dataPacket({{3, std::vector<float>{2, 0, 0}, std::nullopt, ""}}), false},
    };
    std::promise<void> release;
    PSNConnectionHandler::queue()->async([gate = release.get_future().share()] { gate.wait(); });
    for (const auto& d : burst) sender.send(group, port, d.bytes);
    release.set_value();
    const auto refused = std::count_if(burst.begin(), burst.end(), [](const Datagram& d) { return d.refused; });
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, std::uint64_t(refused)));
    EXPECT_EQ(handler->refusedDatagramCount(), std::uint64_t(refused));
    ASSERT_TRUE(spinUntil([&] {
        drain();
        return !tracker3->points().empty() && tracker3->points().back().position[0] == 2000.0 &&
               !tracker9->points().empty();
    }));
    EXPECT_EQ(tracker9->points().back().position[0], 5000.0);
    EXPECT_EQ(handler->automationInput().refusedNonFiniteCount(), 1u);
    std::size_t held = 0;
    PSNConnectionHandler::queue()->sync([&] { held = handler->automationInput().internalPoints().size(); });
    EXPECT_EQ(held, 2u);
}

// A widget bound between two turns gets the turns after it, one unbound
// gets none after it, and the others go on as before.
TEST_F(PSNHandlerTest, AWidgetBoundOrUnboundBetweenTurnsGetsExactlyItsTurns) {
    startHandler();
    const auto at = [](float x) {
        return dataPacket({{3, std::vector<float>{x, 0, 0}, std::nullopt, ""},
                           {9, std::vector<float>{x, 0, 0}, std::nullopt, ""}});
    };
    const auto xs = [](const FakePSNWidget& widget) {
        std::vector<double> out;
        for (const auto& point : widget.points()) out.push_back(point.position[0]);
        return out;
    };
    ASSERT_TRUE(sendUntil(at(1), [&] { return !tracker3->points().empty() && !tracker9->points().empty(); }));
    test::spinFor(50ms);
    drain();

    const auto late = std::make_shared<FakePSNWidget>("3");
    feeds->remove(connection->id(), tracker9);
    feeds->add(connection->id(), late);
    ASSERT_TRUE(sendUntil(at(2), [&] { return !late->points().empty(); }));
    test::spinFor(50ms);
    drain();
    EXPECT_EQ(xs(*tracker3), (std::vector<double>{1000, 2000}));
    EXPECT_EQ(xs(*late), (std::vector<double>{2000}));
    EXPECT_EQ(xs(*tracker9), (std::vector<double>{1000}));
    EXPECT_TRUE(otherConnection->points().empty());

    // Bound again, it takes the next turn.
    feeds->add(connection->id(), tracker9);
    ASSERT_TRUE(sendUntil(at(3), [&] { return tracker9->points().size() == 2; }));
    EXPECT_EQ(xs(*tracker9), (std::vector<double>{1000, 3000}));
}

// The widgets read the trackers once a picture: the socket takes its bursts
// half a picture apart, at the pictures' rate of the last burst, within half
// a 60 Hz and half a 25 Hz frame.
TEST_F(PSNHandlerTest, BurstsAreTakenHalfAPictureApartAtThePicturesRateOfNow) {
    using std::chrono::microseconds;
    startHandler();
    EXPECT_EQ(handler->udpServer().burstSpacing(), 8ms) << "before any burst";
    const struct {
        const char* name;
        std::chrono::steady_clock::duration framePeriod;
        microseconds spacing;
    } cases[] = {
        {"29.97 Hz", microseconds(33'366), microseconds(16'683)},
        {"one a second", 1s, 20ms},
        {"faster than 60 Hz", 5ms, 8ms},
        {"no pictures any more", 0s, 8ms},
    };
    const auto packet = dataPacket({{3, std::vector<float>{1, 2, 3}, std::nullopt, ""}});
    for (const auto& c : cases) {
        feeds->setFramePeriod(c.framePeriod);
        EXPECT_TRUE(sendUntil(packet, [&] { return handler->udpServer().burstSpacing() == c.spacing; }))
            << c.name << ": " << handler->udpServer().burstSpacing().count() << " us";
    }
}

TEST_F(PSNHandlerTest, UnitsChangeForLaterDatagramsOnly) {
    startHandler();
    ASSERT_TRUE(sendUntil(dataPacket({{3, std::vector<float>{1, 0, 0}, std::nullopt, ""}}),
                          [&] { return !tracker3->points().empty(); }));
    // Datagrams still on their way are read in the old units.
    test::spinFor(100ms);
    drain();
    connection->setSourcePositionUnits(AutoPoint::SourcePositionUnits::millimeters);
    model.applyConnectionSettings(connection);
    PSNConnectionHandler::queue()->sync([] {});
    drain();
    EXPECT_EQ(tracker3->points().back().position[0], 1000.0);
    ASSERT_TRUE(sendUntil(dataPacket({{3, std::vector<float>{2, 0, 0}, std::nullopt, ""}}),
                          [&] { return tracker3->points().back().position[0] == 2.0; }));
}

TEST_F(PSNHandlerTest, StopEmptiesTheStoreAndAUnicastHostJoinsNothing) {
    startHandler();
    handler->automationInput().startFollowing();
    ASSERT_TRUE(sendUntil(dataPacket({{3, std::vector<float>{1, 0, 0}, std::nullopt, ""}}),
                          [&] { return !tracker3->points().empty(); }));
    handler->stop();
    PSNConnectionHandler::queue()->sync([] {});
    EXPECT_TRUE(handler->automationInput().internalPoints().empty());
    ASSERT_TRUE(spinUntil([&] { return handler->automationInput().points().empty(); }));

    connection->setHostname("192.0.2.1");
    handler->start();
    EXPECT_FALSE(connection->multicastReady());
    EXPECT_TRUE(handler->udpServer().isListening());
    EXPECT_TRUE(handler->udpServer().joinedMulticastGroups().empty());
}

TEST_F(PSNHandlerTest, HostileDatagramsAreCountedAndLoggedAtALimitedRate) {
    startHandler();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::string> hostile = {
        dataPacket({{3, std::vector<float>{nan, 0, 0}, std::nullopt, ""}}),
        dataPacket({{9, std::vector<float>{0, inf, 0}, std::nullopt, ""}}),
        dataPacket({}, 7),
        std::string(10, 'x'),
    };
    constexpr int total = 2000;
    ASSERT_TRUE(sender.flood(group, port, hostile, total));
    ASSERT_TRUE(test::countSettles([&] { return handler->refusedDatagramCount(); }, total));
    drain();
    EXPECT_TRUE(tracker3->points().empty());
    EXPECT_TRUE(tracker9->points().empty());
    EXPECT_TRUE(handler->automationInput().internalPoints().empty());
    handler->stop();
    PSNConnectionHandler::queue()->sync([] {});
    const auto full = test::appLinesSince(linesBefore, "Dropped a datagram of PosiStageNet from 192.0.2.1");
    // One full line per reason (not a packet, non-finite), the rest summarised.
    EXPECT_EQ(full.size(), 2u);

    // Ever new trackers fill the store only up to its limit; sent again
    // until they are in, since a loaded machine drops datagrams.
    handler->start();
    const auto held = [&] {
        std::size_t count = 0;
        PSNConnectionHandler::queue()->sync([&] { count = handler->automationInput().internalPoints().size(); });
        return count;
    };
    ASSERT_TRUE(spinUntil([&] {
        for (int start = 0; start < 12000; start += 1500) {
            std::vector<Tracker> batch;
            for (int i = start; i < start + 1500; ++i)
                batch.push_back({std::uint16_t(i), std::vector<float>{1, 1, 1}, std::nullopt, ""});
            sender.send(group, port, dataPacket(batch));
            test::spinFor(5ms);
        }
        return held() == AutomationConnectionInput::maximumPoints &&
               handler->automationInput().refusedOverCapacityCount() > 0;
    }, 15000ms));
    EXPECT_EQ(held(), AutomationConnectionInput::maximumPoints);
    EXPECT_GT(handler->automationInput().refusedOverCapacityCount(), 0u);
}

} // namespace
} // namespace kestrin
