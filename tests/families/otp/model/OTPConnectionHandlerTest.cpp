// The OTP input against producers written from E1.59 inside the test
// namespace: points of the followed systems reach the store and the OTP
// widgets of the connection in millimetres and degrees, with the producer's
// and the point's names; the higher priority wins; systems not followed,
// folios running back and floods of points are refused and bounded.
#include "families/otp/model/OTPConnectionHandler.h"

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "families/otp/model/WidgetOTPHandlers.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/MulticastSender.h"
#include "support/RecordedUpdates.h"
#include "support/Sockets.h"
#include "support/peers/OTPPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using test::otppeer::Point;
using test::otppeer::Producer;

class FakeOTPWidget : public WidgetOTPHandler {
public:
    explicit FakeOTPWidget(QString address) : address_(std::move(address)) {}
    QString pointAddress() const override { return address_; }
    void update(const AutoPoint& point) override { points_.add(point); }
    std::vector<AutoPoint> points() const { return points_.all(); }

private:
    const QString address_;
    test::RecordedUpdates<AutoPoint> points_;
};

class OTPHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        port = test::freeUdpPort();
        connection = makeOTPConnection();
        connection->setInterface("en-kt0");
        connection->setSystemNumbersString("1, 2");
        connection->setEnabled(true);
        feeds->add(connection->id(), widget);
        feeds->add(QUuid::createUuid(), otherConnection);
        spot.cid.fill(0x11);
        spot.name = "Spot tracker";
        linesBefore = test::appLines().size();
    }
    void TearDown() override {
        if (handler) handler->stop();
        model.setHandlers(ConnectionKind::otp, {});
        // Work still queued holds the handler a moment longer: the model and
        // the fakes it reports to must outlive it.
        const std::weak_ptr<OTPConnectionHandler> gone = handler;
        handler.reset();
        EXPECT_TRUE(test::spinUntil([&] { return gone.expired(); }, 2000ms));
        test::spinFor(50ms);
        EventStore::install(nullptr);
    }
    void start() {
        handler = OTPConnectionHandler::make(connection, &model, QUuid::createUuid(), "Kestrin test", feeds, port);
        model.setHandlers(ConnectionKind::otp, {handler});
        handler->start();
    }
    void send(const std::string& bytes, std::uint8_t system = 1) {
        sender.send(test::otppeer::transformGroup(system), port, bytes);
    }
    std::optional<AutoPoint> shown() const {
        const auto all = widget->points();
        if (all.empty()) return std::nullopt;
        return all.back();
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<FakeOTPWidget> widget = std::make_shared<FakeOTPWidget>("1/2/3");
    std::shared_ptr<FakeOTPWidget> otherConnection = std::make_shared<FakeOTPWidget>("1/2/3");
    test::MulticastSender sender{"192.0.2.1"};
    std::shared_ptr<OTPConnection> connection;
    std::shared_ptr<OTPConnectionHandler> handler;
    Producer spot;
    std::uint16_t port = 0;
    std::size_t linesBefore = 0;
};

TEST_F(OTPHandlerTest, PointsReachTheStoreAndTheWidgetsInMillimetresAndDegrees) {
    start();
    handler->automationInput().startFollowing(); // as the preview does
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(spinUntil([&] {
        send(test::otppeer::transform(spot, 1,
                                      {{2, 3, 100, std::array<std::int32_t, 3>{1500000, -2000, 0}, false,
                                        std::array<std::uint32_t, 3>{90000000, 0, 0}},
                                       {2, 4, 100, std::array<std::int32_t, 3>{7, 8, 9}, true, std::nullopt}}));
        return shown().has_value();
    }, 3000ms));
    const auto point = *shown();
    EXPECT_EQ(point.position, (AutoPoint::Vector{1500, -2, 0}));
    EXPECT_EQ(point.rotation[0], 90.0);
    EXPECT_EQ(point.systemIdentifier, QString("11111111-1111-1111-1111-111111111111"));
    EXPECT_TRUE(otherConnection->points().empty());
    ASSERT_TRUE(spinUntil([&] { return handler->automationInput().points().size() == 2; }));

    // The producer's name arrives with its next message; the point's with a name advertisement.
    ASSERT_TRUE(spinUntil([&] {
        sender.send(test::otppeer::advertisementGroup, port, test::otppeer::names(spot, {{1, 2, 3, "Lead"}}));
        send(test::otppeer::transform(spot, 1, {{2, 3, 100, std::array<std::int32_t, 3>{1500000, -2000, 0}, false,
                                                 std::array<std::uint32_t, 3>{90000000, 0, 0}}}, false));
        const auto last = shown();
        return last && last->name == QString("Lead") && last->systemName == QString("Spot tracker");
    }, 3000ms));
    // A system not followed feeds nothing.
    const auto before = widget->points().size();
    send(test::otppeer::transform(spot, 3, {{2, 3, 200, std::array<std::int32_t, 3>{1, 1, 1}, true, std::nullopt}}), 3);
    test::spinFor(200ms);
    feeds->queue()->sync([] {});
    EXPECT_EQ(widget->points().size(), before);
}

// A consumer whose socket stopped under it listens again at the next revival.
TEST_F(OTPHandlerTest, TheRevivalStartsAConsumerThatStopped) {
    start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    handler->consumer()->stop();
    ASSERT_TRUE(spinUntil([&] { return !handler->consumer()->isConnected(); }, 3000ms));
    handler->revive();
    ASSERT_TRUE(spinUntil([&] { return handler->consumer()->isConnected(); }, 3000ms));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(spinUntil([&] {
        send(test::otppeer::transform(spot, 1, {{2, 3, 100, std::array<std::int32_t, 3>{1, 2, 3}, true, std::nullopt}}));
        return shown().has_value();
    }, 3000ms)) << "the consumer listens but hears nothing";
}

TEST_F(OTPHandlerTest, TheHigherPriorityProducerWinsAndHostileProducersAreBounded) {
    start();
    Producer backup;
    backup.cid.fill(0x22);
    backup.name = "Backup";
    ASSERT_TRUE(spinUntil([&] {
        send(test::otppeer::transform(backup, 1, {{2, 3, 50, std::array<std::int32_t, 3>{1, 0, 0}, true, std::nullopt}}));
        send(test::otppeer::transform(spot, 1, {{2, 3, 150, std::array<std::int32_t, 3>{9, 0, 0}, true, std::nullopt}}));
        const auto last = shown();
        return last && last->position[0] == 9.0;
    }, 3000ms));
    for (int i = 0; i < 5; ++i)
        send(test::otppeer::transform(backup, 1, {{2, 3, 50, std::array<std::int32_t, 3>{1, 0, 0}, true, std::nullopt}}));
    test::spinFor(200ms);
    feeds->queue()->sync([] {});
    EXPECT_EQ(shown()->position[0], 9.0);

    // A folio from the past is dropped and told once.
    auto old = spot;
    old.folio -= 5;
    for (int i = 0; i < 3; ++i) {
        auto again = old;
        send(test::otppeer::transform(again, 1, {{2, 3, 150, std::array<std::int32_t, 3>{66, 0, 0}, true, std::nullopt}}));
    }
    test::spinFor(200ms);
    feeds->queue()->sync([] {});
    EXPECT_EQ(shown()->position[0], 9.0);
    ASSERT_TRUE(spinUntil([&] { return test::appLinesSince(linesBefore, "Failed to parse OTP message").size() >= 1; }));
    EXPECT_EQ(test::appLinesSince(linesBefore, "Failed to parse OTP message with error: folio").size(), 1u);

    // Ever new points stop at the consumer's limit.
    for (std::uint32_t start = 0; start < 10000; start += 30) {
        std::vector<Point> many;
        for (std::uint32_t n = start; n < start + 30; ++n)
            many.push_back({9, n, 100, std::array<std::int32_t, 3>{1, 1, 1}, true, std::nullopt});
        send(test::otppeer::transform(spot, 2, many, false), 2);
        if (start % 300 == 0) test::spinFor(2ms);
    }
    ASSERT_TRUE(spinUntil([&] {
        std::size_t held = 0;
        OTPConnectionHandler::queue()->sync([&] { held = handler->automationInput().internalPoints().size(); });
        return held >= OTPConsumer::maximumPoints - 100;
    }, 5000ms));
    std::size_t held = 0;
    OTPConnectionHandler::queue()->sync([&] { held = handler->automationInput().internalPoints().size(); });
    EXPECT_LE(held, OTPConsumer::maximumPoints);
}

// A producer whose reserved points change in number from packet to packet
// is told once in full; its repeats are summarised, not logged one a packet.
TEST_F(OTPHandlerTest, ReservedPrioritiesAreLoggedWithinTheRateOfRefusedInput) {
    start();
    constexpr int packets = 40;
    std::uint64_t wanted = 0;
    for (int i = 0; i < packets; ++i) {
        std::vector<Point> points;
        const int reserved = i % 2 + 1;
        for (int n = 0; n < reserved; ++n)
            points.push_back({2, std::uint32_t(10 + n), 201, std::array<std::int32_t, 3>{1, 0, 0}, true, std::nullopt});
        wanted += reserved;
        send(test::otppeer::transform(spot, 1, points));
    }
    // Most of them arrive; what matters is how few lines they make.
    ASSERT_TRUE(spinUntil([&] { return handler->refusedPointCount() >= wanted / 2; }, 3000ms));
    test::spinFor(100ms);
    const auto full = test::appLinesSince(linesBefore, "points with a reserved priority (above 200) refused from");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_NE(full[0].find("Spot tracker"), std::string::npos);
    handler->stop();
    ASSERT_TRUE(spinUntil([&] {
        return !test::appLinesSince(linesBefore, "more messages refused for points with a reserved priority from Spot tracker")
                    .empty();
    }));
    EXPECT_EQ(test::appLinesSince(linesBefore, "Failed to parse OTP message with error: ").size(), 2u);
}

} // namespace
} // namespace kestrin
