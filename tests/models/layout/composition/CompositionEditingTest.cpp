#include "../LayoutTestSupport.h"
#include "support/Fixtures.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace kestrin::test;

// Four widgets a, b, c, d listed and drawn in that order.
struct Four {
    CountingWidgetDocument document;
    std::vector<std::shared_ptr<TestTextWidget>> w{TestTextWidget::make(true), TestTextWidget::make(true),
                                                   TestTextWidget::make(true), TestTextWidget::make(true)};
    Composition composition{&document, QSizeF(1920, 1080), {w[0], w[1], w[2], w[3]}, {}, {}};

    std::set<QUuid> ids(const std::vector<int>& positions) const {
        std::set<QUuid> s;
        for (int p : positions) s.insert(w[std::size_t(p)]->id());
        return s;
    }
    std::vector<int> order() const {
        std::vector<int> positions;
        for (const auto& id : composition.widgetsZOrder()) {
            for (std::size_t i = 0; i < w.size(); ++i) {
                if (w[i]->id() == id) positions.push_back(int(i));
            }
        }
        return positions;
    }
};

TEST(CompositionEditing, DrawingOrderMoves) {
    struct Case {
        const char* name;
        void (Composition::*move)(const std::set<QUuid>&);
        std::vector<int> selected;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {"forward a b", &Composition::bringForward, {0, 1}, {2, 0, 1, 3}},
        {"forward top stays", &Composition::bringForward, {3}, {0, 1, 2, 3}},
        {"forward a c", &Composition::bringForward, {0, 2}, {1, 0, 3, 2}},
        {"backward c d", &Composition::sendBackward, {2, 3}, {0, 2, 3, 1}},
        {"backward bottom stays", &Composition::sendBackward, {0}, {0, 1, 2, 3}},
        {"front a c", &Composition::bringToFront, {0, 2}, {1, 3, 0, 2}},
        {"back b d", &Composition::sendToBack, {1, 3}, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        Four four;
        SignalCount changed(&four.composition, &Composition::widgetsZOrderChanged);
        (four.composition.*c.move)(four.ids(c.selected));
        EXPECT_EQ(four.order(), c.expected) << c.name;
        const bool moved = c.expected != std::vector<int>{0, 1, 2, 3};
        EXPECT_EQ(changed.count(), moved ? 1 : 0) << c.name;
        EXPECT_EQ(four.document.saves, moved ? 1 : 0) << c.name;
        // The list order never follows the drawing order.
        EXPECT_EQ(four.composition.widgets()[0], four.w[0]);
    }
}

TEST(CompositionEditing, AlignToAReferenceStaysInsideTheComposition) {
    struct Case {
        CompositionAlignment alignment;
        QPointF expected;
    };
    // Reference at (1500, 100), 400 x 200; the moved widget is 480 x 240 at (100, 700).
    const std::vector<Case> cases{
        // Both would pass the right edge (1920 - 480 = 1440).
        {CompositionAlignment::leading, {1440, 700}},
        {CompositionAlignment::center, {1440, 700}},
        {CompositionAlignment::trailing, {1420, 700}},
        {CompositionAlignment::top, {100, 100}},
        {CompositionAlignment::middle, {100, 80}},
        {CompositionAlignment::bottom, {100, 60}},
    };
    for (const auto& c : cases) {
        Four four;
        auto& ref = four.w[0]->placement();
        ref.setSize(QSizeF(400, 200));
        ref.setLocation(QPointF(1500, 100));
        four.w[1]->placement().setLocation(QPointF(100, 700));
        four.composition.align(four.ids({0, 1}), four.w[0]->id(), c.alignment);
        EXPECT_EQ(four.w[1]->placement().location(), c.expected) << int(c.alignment);
        EXPECT_EQ(ref.location(), QPointF(1500, 100));
    }
    // A widget wider than the room right of the reference stops at the edge.
    Four edge;
    edge.w[0]->placement().setSize(QSizeF(1000, 200));
    edge.w[0]->placement().setLocation(QPointF(920, 0));
    edge.w[1]->placement().setSize(QSizeF(100, 100));
    edge.composition.align(edge.ids({1}), edge.w[0]->id(), CompositionAlignment::leading);
    EXPECT_EQ(edge.w[1]->placement().location().x(), 920);
    edge.w[1]->placement().setSize(QSizeF(1100, 100));
    edge.composition.align(edge.ids({1}), edge.w[0]->id(), CompositionAlignment::leading);
    EXPECT_EQ(edge.w[1]->placement().location().x(), 820); // 1920 - 1100
    // Without a reference nothing moves.
    edge.composition.align(edge.ids({1}), std::nullopt, CompositionAlignment::top);
    edge.composition.align(edge.ids({1}), QUuid::createUuid(), CompositionAlignment::top);
    EXPECT_EQ(edge.w[1]->placement().location().x(), 820);
}

TEST(CompositionEditing, DistributeEvensTheGapsBetweenTheOuterWidgets) {
    Four four;
    const std::vector<double> xs{0, 1000, 100, 1800};
    for (std::size_t i = 0; i < 4; ++i) {
        four.w[i]->placement().setSize(QSizeF(100, 100));
        four.w[i]->placement().setLocation(QPointF(xs[i], 50));
    }
    four.composition.distribute(four.ids({0, 1}), CompositionDistribution::horizontally);
    EXPECT_EQ(four.w[1]->placement().location().x(), 1000); // two: nothing
    four.composition.distribute(four.ids({0, 1, 2}), CompositionDistribution::horizontally);
    EXPECT_EQ(four.w[0]->placement().location().x(), 0);
    EXPECT_EQ(four.w[2]->placement().location().x(), 500);
    EXPECT_EQ(four.w[1]->placement().location().x(), 1000);
    EXPECT_EQ(four.w[0]->placement().location().y(), 50);
    // Vertically with sizes adding up past the span: the gap goes negative.
    Four tall;
    for (std::size_t i = 0; i < 3; ++i) {
        tall.w[i]->placement().setSize(QSizeF(100, 400));
        tall.w[i]->placement().setLocation(QPointF(0, std::vector<double>{0, 50, 200}[i]));
    }
    tall.composition.distribute(tall.ids({0, 1, 2}), CompositionDistribution::vertically);
    EXPECT_EQ(tall.w[1]->placement().location().y(), 100); // span 600, sizes 1200: gap -300
    EXPECT_EQ(tall.w[2]->placement().location().y(), 200);
}

// Every distributed widget's location is assigned, also where it stays: no
// observer hears of it, and each widget reports itself changed.
TEST(CompositionEditing, DistributingWidgetsAlreadyEvenAssignsEachLocationAgain) {
    Four four;
    for (std::size_t i = 0; i < 3; ++i) {
        four.w[i]->placement().setSize(QSizeF(100, 100));
        four.w[i]->placement().setLocation(QPointF(500.0 * double(i), 50));
    }
    ASSERT_TRUE(spinUntil([&] { return four.document.applied.size() == 3; }));
    four.document.applied.clear();
    int observed = 0;
    for (std::size_t i = 0; i < 3; ++i)
        QObject::connect(&four.w[i]->placement(), &WidgetPlacement::locationChanged, [&] { ++observed; });
    four.composition.distribute(four.ids({0, 1, 2}), CompositionDistribution::horizontally);
    EXPECT_TRUE(spinUntil([&] { return four.document.applied.size() == 3; }));
    std::set<QUuid> reported;
    for (const auto& ids : four.document.applied) reported.insert(ids.begin(), ids.end());
    EXPECT_EQ(reported, four.ids({0, 1, 2}));
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(four.w[1]->placement().location(), QPointF(500, 50));
}

TEST(CompositionEditing, ResizingMovesWidgetsByTheAnchorOrScalesThem) {
    struct Case {
        CompositionScaleDirection anchor;
        QPointF expected;
    };
    const std::vector<Case> cases{
        {CompositionScaleDirection::bottomRight, {760, 440}},
        {CompositionScaleDirection::center, {800, 480}}, // (1080, 620) limited
        {CompositionScaleDirection::topLeft, {800, 480}},
        {CompositionScaleDirection::left, {800, 480}},
        {CompositionScaleDirection::top, {800, 480}},
    };
    for (const auto& c : cases) {
        Four four;
        four.w[0]->placement().setLocation(QPointF(1400, 800));
        EXPECT_TRUE(four.composition.setResolution(QSizeF(1280, 720), ResolutionPreset::hd720p, c.anchor, false));
        EXPECT_EQ(four.w[0]->placement().location(), c.expected) << int(c.anchor);
        EXPECT_EQ(four.w[0]->placement().size(), QSizeF(480, 240));
        EXPECT_EQ(four.composition.resolution(), Resolution(1280, 720));
        EXPECT_EQ(four.composition.grid().size(), CompositionGrid::make(1280, 720).size());
        EXPECT_EQ(four.composition.name(), QStringLiteral("720p Landscape")); // was named after its preset
        EXPECT_GE(four.document.saves, 1);
    }
    Four scaled;
    scaled.composition.setName("Main stage");
    scaled.w[0]->placement().setLocation(QPointF(100, 100));
    scaled.composition.setResolution(QSizeF(3840, 2160), ResolutionPreset::hd4k, CompositionScaleDirection::center, true);
    EXPECT_EQ(scaled.w[0]->placement().location(), QPointF(200, 200));
    EXPECT_EQ(scaled.w[0]->placement().size(), QSizeF(960, 480));
    EXPECT_EQ(scaled.composition.name(), QStringLiteral("Main stage"));
    // An unchanged size changes nothing, not even the preset; a size a
    // composition may not have is refused.
    for (QSizeF refused : {QSizeF(3840, 2160), QSizeF(0, 2160), QSizeF(-1, 2160), QSizeF(16385, 2160)}) {
        EXPECT_FALSE(scaled.composition.setResolution(refused, ResolutionPreset::custom, CompositionScaleDirection::center, true));
    }
    EXPECT_EQ(scaled.composition.resolutionPreset(), ResolutionPreset::hd4k);
    EXPECT_EQ(scaled.w[0]->placement().location(), QPointF(200, 200));
}

TEST(CompositionEditing, AResizedDefaultGivesWayToTheDefaultAlreadyOfThatSize) {
    Composition other(nullptr, QSizeF(1280, 720), {}, {}, {});
    Composition moved(nullptr, QSizeF(1920, 1080), {}, {}, {});
    ASSERT_TRUE(other.defaultForResolution() && moved.defaultForResolution());
    moved.setResolution(QSizeF(1280, 720), ResolutionPreset::hd720p, CompositionScaleDirection::center, true, {&other, &moved});
    EXPECT_FALSE(moved.defaultForResolution());
    EXPECT_TRUE(other.defaultForResolution());
}

TEST(CompositionEditing, AddedWidgetsAreSizedForTheCompositionOnTopAndBound) {
    CountingWidgetDocument document;
    Composition hd(&document, QSizeF(1280, 720), {TestTextWidget::make(true)}, {}, {});
    // Each kind's size comes from its family's registry entry, scaled from 1920 x 1080.
    const std::pair<WidgetKind, QSizeF> sizes[] = {
        {WidgetKind::eosCue, QSizeF(320, 160)},      {WidgetKind::staticImage, QSizeF(435, 82)},
        {WidgetKind::digicoStrip, QSizeF(140, 167)}, {WidgetKind::qLabActive, QSizeF(280, 480)},
        {WidgetKind::cueLight, QSizeF(320, 160)},    {WidgetKind::dateTime, QSizeF(320, 160)},
    };
    for (const auto& [kind, size] : sizes) EXPECT_EQ(hd.defaultWidgetSize(kind), size) << caseName(kind);
    Composition strips(nullptr, QSizeF(1280, 720), {}, {}, {});
    const auto strip = strips.addWidget(WidgetKind::digicoStrip, {});
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->placement().size(), QSizeF(140, 167));

    auto disabled = makeConnection<FakeConnection>(*connectionKind(testKind), false);
    auto enabled = makeConnection<FakeConnection>(*connectionKind(testKind), true);
    auto otherKind = makeConnection<FakeConnection>(ConnectionKind::eos, true);
    const auto added = hd.addWidget(testKind, {otherKind, disabled, enabled});
    ASSERT_TRUE(added);
    EXPECT_EQ(added->placement().size(), QSizeF(320, 160));
    EXPECT_EQ(added->placement().location(), QPointF(0, 0));
    EXPECT_EQ(hd.widgetsZOrder().back(), added->id());
    EXPECT_TRUE(added->enabled());
    EXPECT_EQ(document.added, 1);
    EXPECT_EQ(added->connectionId(), enabled->id());
    // With none enabled the first of the kind.
    EXPECT_EQ(hd.addWidget(testKind, {disabled})->connectionId(), disabled->id());
    EXPECT_EQ(hd.addWidget(testKind, {otherKind})->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
}

// A position widget made from a connection's preview: its point and its
// connection are set before it is enabled, so the live handler the document
// makes for it follows that point from the first.
TEST(CompositionEditing, TrackerWidgetsFollowTheirPointFromTheirFirstHandler) {
    struct HandlerMoments : CountingWidgetDocument {
        std::vector<std::pair<QString, std::optional<QUuid>>> seen;
        void addWidgetHandler(Widget& widget) override {
            CountingWidgetDocument::addWidgetHandler(widget);
            const auto* tracked = dynamic_cast<AutoPointTextWidget*>(&widget);
            seen.emplace_back(tracked ? tracked->address() : QString(), widget.connectionId());
        }
    } document;
    Composition hd(&document, QSizeF(1280, 720), {TestTextWidget::make(true)}, {}, {});
    const QUuid connection = QUuid::createUuid();
    for (const auto& [connectionKind, widgetKind] :
         {std::pair{ConnectionKind::psn, WidgetKind::psn}, std::pair{ConnectionKind::otp, WidgetKind::otp}}) {
        document.seen.clear();
        const auto widget = hd.addTrackerWidget(connectionKind, QStringLiteral("7"), connection);
        ASSERT_TRUE(widget) << int(connectionKind);
        EXPECT_EQ(widget->kind(), widgetKind);
        EXPECT_EQ(widget->placement().location(), QPointF(0, 0));
        EXPECT_EQ(widget->placement().size(), QSizeF(320, 160));
        EXPECT_EQ(hd.widgetsZOrder().back(), widget->id());
        EXPECT_TRUE(widget->enabled());
        ASSERT_EQ(document.seen.size(), 1u);
        EXPECT_EQ(document.seen[0].first, QStringLiteral("7"));
        EXPECT_EQ(document.seen[0].second, connection);
    }
    const auto widgets = hd.widgets().size();
    EXPECT_FALSE(hd.addTrackerWidget(ConnectionKind::eos, QStringLiteral("7"), connection));
    EXPECT_EQ(hd.widgets().size(), widgets);
}

TEST(CompositionEditing, CopiesGoOnTopInTheSourcesOrderAndEndEnabled) {
    Four four;
    four.w[1]->common().setEnabled(false);
    four.composition.setWidgetsZOrder({four.w[2]->id(), four.w[0]->id(), four.w[1]->id(), four.w[3]->id()});
    four.w[2]->placement().setLocation(QPointF(300, 200));
    const auto copies = four.composition.duplicateWidgets({four.w[1], four.w[2]}, four.composition);
    ASSERT_EQ(copies.size(), 2u);
    // Copies follow the list order, and lie exactly over their sources.
    EXPECT_EQ(copies[1]->placement().location(), QPointF(300, 200));
    const auto& order = four.composition.widgetsZOrder();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[4], copies[1]->id()); // w2 was drawn below w1
    EXPECT_EQ(order[5], copies[0]->id());
    EXPECT_TRUE(copies[0]->enabled());
    EXPECT_TRUE(copies[1]->enabled());
    EXPECT_EQ(copies[0]->composition(), &four.composition);

    Composition uhd(&four.document, QSizeF(3840, 2160), {}, {}, {});
    const auto scaled = four.composition.duplicateWidgets({four.w[2]}, uhd);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0]->placement().location(), QPointF(600, 400));
    EXPECT_EQ(scaled[0]->placement().size(), QSizeF(960, 480));
    EXPECT_EQ(uhd.widgetsZOrder(), std::vector<QUuid>{scaled[0]->id()});
}

TEST(CompositionEditing, ConvertingKeepsBothPlacesAndTheEnabledFlag) {
    Four four;
    auto carried = std::make_shared<OpaqueWidget>(
        WidgetKind::ma3Cue, nlohmann::ordered_json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                                   {"name", "Cue"}, {"enabled", false}},
        WidgetMigrationIds{});
    auto list = four.composition.widgets();
    list.insert(list.begin() + 1, carried);
    carried->setComposition(&four.composition);
    four.composition.setWidgets(list);
    four.composition.setWidgetsZOrder({four.w[0]->id(), four.w[1]->id(), carried->id(), four.w[2]->id(), four.w[3]->id()});
    const int removedBefore = four.document.removed;
    const auto converted = four.composition.convertWidget(carried, testKind);
    ASSERT_TRUE(converted);
    EXPECT_EQ(four.composition.widgets()[1], converted);
    EXPECT_EQ(four.composition.widgetsZOrder()[2], converted->id());
    EXPECT_FALSE(converted->enabled());
    EXPECT_EQ(four.document.removed, removedBefore + 2); // the old one's handler, then the disabled new one
    EXPECT_EQ(carried->composition(), nullptr);
    EXPECT_EQ(four.composition.widgets().size(), 5u);
    EXPECT_EQ(four.composition.convertWidget(converted, testKind), nullptr); // same kind
}

TEST(CompositionEditing, RemovingMovingAndSortingTheList) {
    Four four;
    const std::vector<QString> names{"Cue 10", "cue 2", "Clock", "Beta"};
    for (std::size_t i = 0; i < 4; ++i) four.w[i]->common().setName(names[i]);
    four.composition.sortWidgetsByName(true);
    std::vector<QString> sorted;
    for (const auto& w : four.composition.widgets()) sorted.push_back(w->name());
    EXPECT_EQ(sorted, (std::vector<QString>{"Beta", "Clock", "cue 2", "Cue 10"}));
    four.composition.sortWidgetsByName(false);
    EXPECT_EQ(four.composition.widgets()[0]->name(), QStringLiteral("Cue 10"));
    EXPECT_EQ(four.order(), (std::vector<int>{0, 1, 2, 3})); // drawing order untouched

    Four moving;
    moving.composition.moveWidgets({0, 2}, 4);
    EXPECT_EQ(moving.composition.widgets(), (std::vector<std::shared_ptr<Widget>>{moving.w[1], moving.w[3], moving.w[0], moving.w[2]}));
    moving.composition.moveWidgets({3, 17}, 0); // a position outside the list is ignored
    EXPECT_EQ(moving.composition.widgets()[0], moving.w[2]);

    Four removing;
    removing.composition.removeWidgets({removing.w[1], removing.w[3]});
    EXPECT_EQ(removing.document.removed, 2);
    EXPECT_EQ(removing.composition.widgets(), (std::vector<std::shared_ptr<Widget>>{removing.w[0], removing.w[2]}));
    EXPECT_EQ(removing.order(), (std::vector<int>{0, 2}));
    EXPECT_EQ(removing.w[1]->composition(), nullptr);
}

} // namespace
} // namespace kestrin
