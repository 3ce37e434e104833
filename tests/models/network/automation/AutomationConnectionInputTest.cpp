// The tracked-point store: merging batches by address, what counts as a
// change, names kept across position batches, the sorted published list,
// and the points it refuses (non-finite, beyond its capacity).
#include "models/network/automation/AutomationConnectionInput.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace automation_connection_input_test {
namespace {

using namespace std::chrono_literals;

AutoPoint point(const QString& address, double x, std::optional<QString> system = std::nullopt,
                std::optional<QString> name = std::nullopt) {
    AutoPoint p;
    p.address = address;
    p.position = {x, 0, 0};
    p.systemName = std::move(system);
    p.name = std::move(name);
    p.lastReceived = std::chrono::system_clock::now();
    return p;
}

std::vector<QString> addresses(const AutoPointChanges& points) {
    std::vector<QString> out;
    for (std::size_t i = 0; i < points.size(); ++i) out.push_back(points[i].address);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<QString> published(const AutomationConnectionInput& store) {
    std::vector<QString> out;
    for (const auto* p : store.points()) out.push_back(p->address());
    return out;
}

// A store followed, as by an open preview.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.startFollowing();
        settle(); // the empty list it starts with
    }
    void settle() { test::spinFor(20ms); }
    const AutoPointObservable* shown(const QString& address) const {
        for (const auto* p : store.points())
            if (p->address() == address) return p;
        return nullptr;
    }
    AutomationConnectionInput store;
};

TEST_F(StoreTest, MergesByAddressAndReportsOnlyChanges) {
    EXPECT_EQ(addresses(store.receivePoints({point("1", 1), point("1", 9), point("2", 2)}, false, false)),
              (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(store.internalPoint("1")->position[0], 1.0); // the first of an address wins
    // The same place again is no change, and the published time stays.
    settle();
    const auto before = store.points().at(0)->lastReceived();
    EXPECT_FALSE(store.receivePoints({point("1", 1)}, false, false));
    settle();
    EXPECT_EQ(store.points().at(0)->lastReceived(), before);
    EXPECT_EQ(addresses(store.receivePoints({point("2", 5)}, false, false)), (std::vector<QString>{"2"}));
    EXPECT_EQ(store.internalPoints().size(), 2u);
}

TEST_F(StoreTest, NamesSurviveOnlyWhenBothArePresent) {
    store.receivePoints({point("1", 1), point("2", 2)}, false, false);
    EXPECT_EQ(addresses(store.applyPointInfo({{"1", "Stage", "Lead"}})), (std::vector<QString>{"1"}));
    store.receivePoints({point("1", 3), point("2", 3)}, false, false);
    EXPECT_EQ(store.internalPoint("1")->name, QString("Lead"));
    EXPECT_EQ(store.internalPoint("1")->systemName, QString("Stage"));
    EXPECT_FALSE(store.internalPoint("2")->name);
    settle();
    EXPECT_EQ(store.points().at(0)->name(), QString("Lead"));
    EXPECT_EQ(store.points().at(0)->position()[0], 3.0);
}

TEST_F(StoreTest, ReplacingAllDropsAbsentPointsAndReportsEverything) {
    store.receivePoints({point("1/1/1", 1), point("1/1/2", 2)}, true, true);
    EXPECT_EQ(addresses(store.receivePoints({point("1/1/2", 2)}, true, true)), (std::vector<QString>{"1/1/2"}));
    settle();
    EXPECT_EQ(published(store), (std::vector<QString>{"1/1/2"}));
    store.clear();
    settle();
    EXPECT_TRUE(store.points().empty());
    EXPECT_EQ(addresses(store.receivePoints({point("1/1/2", 2)}, true, false)), (std::vector<QString>{"1/1/2"}));
}

TEST_F(StoreTest, PublishedInNaturalOrder) {
    store.receivePoints({point("1/1/10", 1), point("1/1/9", 1), point("1/1/A", 1), point("1/1/a2", 1)}, true, false);
    settle();
    EXPECT_EQ(published(store), (std::vector<QString>{"1/1/9", "1/1/10", "1/1/A", "1/1/a2"}));
    EXPECT_TRUE(autoPointAddressLess("2", "10"));
    EXPECT_FALSE(autoPointAddressLess("10", "2"));
    EXPECT_FALSE(autoPointAddressLess("x", "X"));
}

TEST_F(StoreTest, ProducerNamesReachOnlyThatProducersPoints) {
    auto a = point("1/1/1", 1, QString("Old"), QString("A"));
    a.systemIdentifier = "AAAA";
    store.receivePoints({a, point("1/1/2", 1)}, true, false);
    EXPECT_FALSE(store.applyProducerNames("BBBB", QString("New")));
    EXPECT_EQ(addresses(store.applyProducerNames("AAAA", QString("New"))), (std::vector<QString>{"1/1/1"}));
    EXPECT_EQ(store.internalPoint("1/1/1")->systemName, QString("New"));
}

TEST_F(StoreTest, RefusesNonFinitePointsAndGrowthBeyondCapacity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto rotated = point("3", 0);
    rotated.rotation[2] = -inf;
    EXPECT_FALSE(store.receivePoints({point("1", nan), point("2", inf), rotated}, false, false));
    EXPECT_EQ(store.refusedNonFiniteCount(), 3u);
    EXPECT_TRUE(store.internalPoints().empty());

    std::vector<AutoPoint> many;
    for (int i = 0; i < 10000; ++i) many.push_back(point(QString::number(i), i));
    store.receivePoints(many, false, false);
    EXPECT_EQ(store.internalPoints().size(), AutomationConnectionInput::maximumPoints);
    EXPECT_EQ(store.refusedOverCapacityCount(), 10000 - AutomationConnectionInput::maximumPoints);
    // Known points still move when the store is full.
    EXPECT_TRUE(store.receivePoints({point("0", 77)}, false, false));
}

// Every point named by an info packet of the largest size: the names are
// kept cut (never inside a surrogate pair), and short names stay whole.
TEST_F(StoreTest, LongPointNamesAreKeptCut) {
    constexpr auto limit = AutomationConnectionInput::maximumNameLength;
    std::vector<AutoPoint> many;
    for (std::size_t i = 0; i < AutomationConnectionInput::maximumPoints; ++i)
        many.push_back(point(QString::number(i), double(i)));
    store.receivePoints(many, false, false);
    const QString longName = QString(limit - 1, 'n') + QString::fromUtf8("\xF0\x9F\x8E\xAD") + QString(30000, 'n');
    std::vector<AutoPointInfo> infos;
    for (const auto& p : many) infos.push_back({p.address, QString(30000, 's'), longName});
    store.applyPointInfo(infos);
    for (const auto& p : many) {
        const auto stored = store.internalPoint(p.address);
        ASSERT_TRUE(stored && stored->name && stored->systemName);
        EXPECT_EQ(*stored->name, QString(limit - 1, 'n')) << p.address.toStdString();
        EXPECT_EQ(stored->systemName->size(), limit);
    }
    EXPECT_TRUE(store.applyPointInfo({{"7", "Stage", "Lead"}}));
    EXPECT_EQ(store.internalPoint("7")->name, QString("Lead"));
    // The same long name again is no change.
    EXPECT_FALSE(store.applyPointInfo({{"8", QString(30000, 's'), longName}}));
}

// An address given twice in one batch counts once, whether the store knows
// it already or has no room for it.
TEST_F(StoreTest, RepeatsInOneBatchCountOnce) {
    store.receivePoints({point("1", 1)}, false, false);
    EXPECT_EQ(addresses(store.receivePoints({point("1", 4), point("1", 7)}, false, false)), (std::vector<QString>{"1"}));
    EXPECT_EQ(store.internalPoint("1")->position[0], 4.0);

    std::vector<AutoPoint> fill;
    for (std::size_t i = 1; i < AutomationConnectionInput::maximumPoints; ++i) fill.push_back(point("f" + QString::number(i), 0));
    store.receivePoints(fill, false, false);
    ASSERT_EQ(store.internalPoints().size(), AutomationConnectionInput::maximumPoints);
    EXPECT_FALSE(store.receivePoints({point("new", 1), point("new", 2)}, false, false));
    EXPECT_EQ(store.refusedOverCapacityCount(), 1u);
}

// While held, changes gather and reach the main thread together once
// released; a clear always reaches it.
TEST_F(StoreTest, HeldPublicationWaitsForItsRelease) {
    store.holdPublication();
    store.receivePoints({point("1", 1), point("2", 2)}, false, false);
    store.receivePoints({point("3", 3)}, false, false);
    settle();
    EXPECT_TRUE(published(store).empty());
    store.releasePublication();
    settle();
    EXPECT_EQ(published(store), (std::vector<QString>{"1", "2", "3"}));

    store.holdPublication();
    store.clear();
    settle();
    EXPECT_TRUE(published(store).empty());
}

// The main thread's list is kept only while followed; a follower gets
// every point held at once, and one coming back gets them as they are now.
TEST(StoreFollowing, AFollowerGetsEveryPointHeldAtOnce) {
    AutomationConnectionInput store;
    store.receivePoints({point("2", 2), point("1", 1)}, false, false);
    test::spinFor(20ms);
    EXPECT_FALSE(store.isFollowed());
    EXPECT_TRUE(published(store).empty());

    store.startFollowing();
    store.startFollowing();
    test::spinFor(20ms);
    EXPECT_EQ(published(store), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(store.points().at(1)->position()[0], 2.0);

    // One of two followers leaving changes nothing; the last empties the list.
    store.stopFollowing();
    EXPECT_TRUE(store.isFollowed());
    store.stopFollowing();
    EXPECT_FALSE(store.isFollowed());
    EXPECT_TRUE(published(store).empty());
    EXPECT_TRUE(store.receivePoints({point("2", 7), point("3", 3)}, false, false)); // the widgets still hear
    test::spinFor(20ms);
    EXPECT_TRUE(published(store).empty());

    store.startFollowing();
    test::spinFor(20ms);
    EXPECT_EQ(published(store), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(store.points().at(1)->position()[0], 7.0);
    store.stopFollowing();
    store.stopFollowing(); // one too many: harmless
    EXPECT_FALSE(store.isFollowed());
}

// Points are looked for first where the last batch's order puts them: a
// batch in another order, with repeats, still merges by address, and the
// main thread's observables get the values of their own address.
TEST_F(StoreTest, ABatchInAnotherOrderMergesByAddress) {
    store.receivePoints({point("1", 1), point("2", 2), point("3", 3)}, false, false);
    const auto changed = store.receivePoints({point("3", 30), point("1", 10), point("3", 99), point("2", 2)}, false, false);
    EXPECT_EQ(addresses(changed), (std::vector<QString>{"1", "3"}));
    EXPECT_EQ(store.internalPoint("1")->position[0], 10.0);
    EXPECT_EQ(store.internalPoint("2")->position[0], 2.0);
    EXPECT_EQ(store.internalPoint("3")->position[0], 30.0);
    EXPECT_FALSE(store.internalPoint("4"));
    store.receivePoints({point("2", 20), point("4", 4), point("1", 11)}, false, false);
    settle();
    ASSERT_EQ(published(store), (std::vector<QString>{"1", "2", "3", "4"}));
    for (const auto& [address, x] : std::vector<std::pair<QString, double>>{{"1", 11}, {"2", 20}, {"3", 30}, {"4", 4}}) {
        ASSERT_NE(shown(address), nullptr) << address.toStdString();
        EXPECT_EQ(shown(address)->position()[0], x) << address.toStdString();
        EXPECT_EQ(store.internalPoint(address)->position[0], x) << address.toStdString();
    }
}

// A replacement numbers the slots anew: the observables of addresses still
// there are kept (a follower keeps its connections) and later changes reach
// the observable of their own address.
TEST_F(StoreTest, AReplacementKeepsTheObservablesOfAddressesStillThere) {
    store.receivePoints({point("1/1/1", 1), point("1/1/2", 2)}, true, true);
    settle();
    const auto* kept = shown("1/1/2");
    ASSERT_NE(kept, nullptr);
    int moved = 0, listed = 0;
    QObject::connect(kept, &AutoPointObservable::positionChanged, [&] { ++moved; });
    QObject::connect(&store, &AutomationConnectionInput::pointsChanged, [&] { ++listed; });
    store.receivePoints({point("1/1/3", 3), point("1/1/2", 5)}, true, true);
    settle();
    EXPECT_EQ(published(store), (std::vector<QString>{"1/1/2", "1/1/3"}));
    EXPECT_EQ(shown("1/1/2"), kept);
    EXPECT_EQ(kept->position()[0], 5.0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(listed, 1);
    store.receivePoints({point("1/1/2", 6), point("1/1/3", 7)}, true, false);
    settle();
    EXPECT_EQ(kept->position()[0], 6.0);
    EXPECT_EQ(shown("1/1/3")->position()[0], 7.0);
    // The same list again moves nothing and lists nothing anew.
    store.receivePoints({point("1/1/2", 6), point("1/1/3", 7)}, true, true);
    settle();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(moved, 2);
}

// Numbered points (PosiStageNet trackers) are the same points as those of
// their number's address: the same batches, by number and by address, leave
// two stores alike, with the same changes, names and refusals.
TEST(StoreNumbered, ByNumberAsByAddress) {
    AutomationConnectionInput byAddress, byNumber;
    const auto now = std::chrono::system_clock::now();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto numbered = [](std::uint16_t n, double x) { return NumberedAutoPoint{n, {x, 0, 0}, {0, 0, x}}; };
    auto addressed = [&](const NumberedAutoPoint& n) {
        AutoPoint p;
        p.address = QString::number(n.number);
        p.position = n.position;
        p.rotation = n.rotation;
        p.lastReceived = now;
        return p;
    };
    const std::vector<std::vector<NumberedAutoPoint>> batches = {
        {numbered(1, 1), numbered(2, 2), numbered(3, 3)},
        {numbered(1, 1), numbered(2, 5), numbered(3, 3)},       // one moved
        {numbered(3, 4), numbered(1, 6), numbered(3, 9)},       // another order, a repeat
        {numbered(7, nan), numbered(65535, 1), numbered(2, 2)}, // refused, a new high number
    };
    for (std::size_t i = 0; i < batches.size(); ++i) {
        std::vector<AutoPoint> same;
        for (const auto& n : batches[i]) same.push_back(addressed(n));
        EXPECT_EQ(addresses(byNumber.receiveNumberedPoints(batches[i], now)),
                  addresses(byAddress.receivePoints(same, false, false))) << "batch " << i;
        if (i == 1) {
            byAddress.applyPointInfo({{"2", "Stage", "Lead"}});
            byNumber.applyPointInfo({{"2", "Stage", "Lead"}});
        }
    }
    EXPECT_EQ(byNumber.refusedNonFiniteCount(), 1u);
    ASSERT_EQ(byNumber.internalPoints().size(), byAddress.internalPoints().size());
    for (const auto& point : byAddress.internalPoints()) {
        const auto twin = byNumber.internalPoint(point.address);
        ASSERT_TRUE(twin) << point.address.toStdString();
        EXPECT_EQ(twin->position, point.position) << point.address.toStdString();
        EXPECT_EQ(twin->rotation, point.rotation) << point.address.toStdString();
        EXPECT_EQ(twin->name, point.name) << point.address.toStdString();
        EXPECT_EQ(twin->lastReceived, now);
    }
    EXPECT_EQ(byNumber.internalPoint("2")->name, QString("Lead")); // kept across position batches

    // A point stored by its address is found by its number; a full store refuses new numbers once each.
    AutomationConnectionInput mixed;
    mixed.receivePoints({point("5", 1)}, false, false);
    EXPECT_EQ(addresses(mixed.receiveNumberedPoints({numbered(5, 2)}, now)), (std::vector<QString>{"5"}));
    EXPECT_EQ(mixed.internalPoints().size(), 1u);
    std::vector<NumberedAutoPoint> many;
    for (int n = 0; n < 5000; ++n) many.push_back(numbered(std::uint16_t(n), 0));
    many.push_back(numbered(4999, 0));
    mixed.receiveNumberedPoints(many, now);
    EXPECT_EQ(mixed.internalPoints().size(), AutomationConnectionInput::maximumPoints);
    EXPECT_EQ(mixed.refusedOverCapacityCount(), 5000 - AutomationConnectionInput::maximumPoints);
}

// A numbered point with any one of its six coordinates infinite or NaN is
// refused; the largest, the smallest and signed-zero values are kept.
TEST(StoreNumbered, AnyNonFiniteCoordinateRefusesThePoint) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const auto now = std::chrono::system_clock::now();
    struct Case {
        double value;
        bool kept;
    };
    for (const Case c : {Case{inf, false}, Case{-inf, false}, Case{nan, false}, Case{max, true}, Case{-max, true},
                         Case{tiny, true}, Case{-0.0, true}})
        for (int coordinate = 0; coordinate < 6; ++coordinate) {
            AutomationConnectionInput store;
            NumberedAutoPoint incoming{7, {1, 2, 3}, {4, 5, 6}};
            (coordinate < 3 ? incoming.position : incoming.rotation)[coordinate % 3] = c.value;
            store.receiveNumberedPoints({incoming}, now);
            EXPECT_EQ(store.internalPoints().size(), c.kept ? 1u : 0u) << c.value << " at " << coordinate;
            EXPECT_EQ(store.refusedNonFiniteCount(), c.kept ? 0u : 1u) << c.value << " at " << coordinate;
        }
}

// A numbered point taken again is a change when any one of its six
// coordinates alone differs, and none when each is equal by value (-0 is 0).
TEST(StoreNumbered, AnyOneCoordinateAloneMovesThePoint) {
    const auto now = std::chrono::system_clock::now();
    struct Case {
        double before, after;
        bool moved;
    };
    for (const Case c : {Case{1, 9, true}, Case{1, 1, false}, Case{0, -0.0, false}, Case{-0.0, 0, false},
                         Case{0, std::numeric_limits<double>::denorm_min(), true}})
        for (int coordinate = 0; coordinate < 6; ++coordinate) {
            AutomationConnectionInput store;
            NumberedAutoPoint incoming{7, {1, 2, 3}, {4, 5, 6}};
            auto& changing = (coordinate < 3 ? incoming.position : incoming.rotation)[coordinate % 3];
            changing = c.before;
            store.receiveNumberedPoints({incoming}, now);
            changing = c.after;
            const auto changed = addresses(store.receiveNumberedPoints({incoming}, now));
            EXPECT_EQ(changed.size(), c.moved ? 1u : 0u) << c.before << " to " << c.after << " at " << coordinate;
            const auto stored = store.internalPoint("7");
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->position, incoming.position) << coordinate;
            EXPECT_EQ(stored->rotation, incoming.rotation) << coordinate;
        }
}

// The widgets' side: one hand-over is due until the widget queue takes the
// marked points; each bound address gets its latest value once, unchanged
// ones nothing; with no widget bound nothing is marked until all points are
// marked for a new one; points marked before a renumbering still reach it.
TEST(StoreWidgets, BoundWidgetsTakeTheLatestOfWhatChanged) {
    AutomationConnectionInput store;
    const auto now = std::chrono::system_clock::now();
    auto x = [](const std::optional<AutoPoint>& p) { return p ? p->position[0] : -1.0; };

    store.receivePoints({point("1", 1), point("2", 2)}, false, false);
    store.receiveNumberedPoints({{2, {5, 0, 0}, {}}, {3, {3, 0, 0}, {}}}, now);
    EXPECT_TRUE(store.takeWidgetHandOver());
    EXPECT_FALSE(store.takeWidgetHandOver()); // one turn is on its way
    store.receivePoints({point("2", 7)}, false, false);
    EXPECT_FALSE(store.takeWidgetHandOver());
    auto taken = store.takeForWidgets({"2", "3", "2", "9"});
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(x(taken[0]), 7.0);
    EXPECT_EQ(x(taken[1]), 3.0);
    EXPECT_EQ(x(taken[2]), 7.0); // two widgets of one point
    EXPECT_FALSE(taken[3]);      // not stored

    store.receivePoints({point("1", 1), point("2", 8)}, false, false); // "1" unchanged
    EXPECT_TRUE(store.takeWidgetHandOver());
    taken = store.takeForWidgets({"1", "2"});
    EXPECT_FALSE(taken[0]);
    EXPECT_EQ(x(taken[1]), 8.0);

    EXPECT_TRUE(store.takeForWidgets({}).empty()); // nothing bound
    store.receivePoints({point("1", 4)}, false, false);
    EXPECT_FALSE(store.takeWidgetHandOver());
    store.markAllForWidgets(); // a widget bound since
    EXPECT_TRUE(store.takeWidgetHandOver());
    taken = store.takeForWidgets({"1", "3"});
    EXPECT_EQ(x(taken[0]), 4.0);
    EXPECT_EQ(x(taken[1]), 3.0);

    store.receivePoints({point("2", 9)}, false, false);
    store.receivePoints({point("6", 6)}, true, true); // "2" gone with the old numbering
    EXPECT_TRUE(store.takeWidgetHandOver());
    taken = store.takeForWidgets({"2", "6", "1"});
    EXPECT_EQ(x(taken[0]), 9.0);
    EXPECT_EQ(x(taken[1]), 6.0);
    EXPECT_FALSE(taken[2]);
    store.receivePoints({point("6", 6)}, false, false);
    EXPECT_FALSE(store.takeWidgetHandOver()); // nothing changed, nothing due

    // Every slot marked while a turn is on its way: a point that moves again
    // is taken at its latest, and one that joins meanwhile is marked too.
    store.receivePoints({point("6", 10)}, false, false);
    EXPECT_TRUE(store.takeWidgetHandOver());
    store.receivePoints({point("6", 11)}, false, false);
    store.receiveNumberedPoints({{5, {5, 0, 0}, {}}}, now);
    taken = store.takeForWidgets({"6", "5"});
    EXPECT_EQ(x(taken[0]), 11.0);
    EXPECT_EQ(x(taken[1]), 5.0);
}

// Tabled or not, a number's address is its decimal text, equal to and
// hashed like any other copy of that text.
TEST(AutoPointUnits, NumberedAddressesAreTheirDecimalText) {
    for (const std::uint16_t n : {0, 7, 10, 999, 4095, 4096, 65535}) {
        const QString address = numberedAutoPointAddress(n);
        EXPECT_EQ(address, QString::number(n));
        EXPECT_EQ(qHash(address), qHash(QString::number(n)));
        QString copy = address;
        copy += u'x'; // a copy changed leaves the table alone
        EXPECT_EQ(numberedAutoPointAddress(n), QString::number(n));
    }
}

TEST(AutoPointUnits, RawValuesAndFactors) {
    EXPECT_FALSE(AutoPoint::positionUnitsFromRaw(0));
    EXPECT_FALSE(AutoPoint::positionUnitsFromRaw(5));
    EXPECT_FALSE(AutoPoint::rotationUnitsFromRaw(0));
    EXPECT_FALSE(AutoPoint::rotationUnitsFromRaw(3));
    EXPECT_EQ(AutoPoint::millimetersPerUnit(AutoPoint::SourcePositionUnits::feet), 304.8);
    EXPECT_EQ(AutoPoint::title(AutoPoint::SourcePositionUnits::meters), "Meters (Default)");
    EXPECT_EQ(AutoPoint::title(AutoPoint::SourceRotationUnits::degrees), "Degrees");
}

} // namespace
} // namespace automation_connection_input_test
} // namespace kestrin
