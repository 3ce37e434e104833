// The DiGiCo strip widget: its stored form, the limits reading keeps, the
// slot list operations, copies and conversions, the drag form of a slot,
// and the handler it makes.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "families/digico/widgets/DiGiCoStripWidget.h"
#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"
#include "foundation/StoredJson.h"

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::test;
using Json = nlohmann::ordered_json;
using K = DiGiCoStateKey;

namespace {

std::shared_ptr<DiGiCoStripWidget> fresh() {
    return DiGiCoStripWidget::make(true, QPointF(10, 20), QSizeF(420, 250), WidgetAlignment::topLeading, true);
}

std::shared_ptr<DiGiCoStripWidget> decoded(const Json& object) {
    return DiGiCoStripWidget::decode(object, {}, std::nullopt);
}

std::vector<std::int64_t> channels(const DiGiCoStripWidget& w) {
    std::vector<std::int64_t> out;
    for (const auto& s : w.slots()) out.push_back(s->isBlank() ? -s->channelNumber() : s->channelNumber());
    return out;
}

} // namespace

TEST(DiGiCoStripWidget, StoredForm) {
    const auto w = fresh();
    const Json object = w->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    const std::vector<std::string> tail{"orientation", "busType", "showChannelLabel", "showFaderValue",
                                        "showStatusDrawer", "displayUnits", "faderFractionDigits", "slotTextColor",
                                        "slotBackgroundColor", "blankSlotBackgroundColor", "channelLabelTextColor",
                                        "channelLabelTextSize", "statusDrawerTextColor", "statusDrawerTextSize",
                                        "slots"};
    ASSERT_GE(keys.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(keys.end() - std::ptrdiff_t(tail.size()), keys.end()), tail);
    EXPECT_EQ(object["orientation"], 1);
    EXPECT_EQ(object["busType"], 5);
    EXPECT_EQ(object["slots"], Json::parse(R"([{"blank":false,"channelNumber":1}])"));
    EXPECT_TRUE(object.contains("textFont"));
    EXPECT_TRUE(object.contains("fontSizeValue"));
    EXPECT_EQ(decoded(object)->encode(), object);

    // Reading keeps the first 20 slots and clamps channel numbers; an unknown
    // orientation, bus or a missing key refuses the widget.
    Json many = object;
    many["slots"] = Json::array();
    for (int i = 0; i < 25; ++i) many["slots"].push_back({{"blank", i == 1}, {"channelNumber", i == 0 ? 0 : 5000}});
    const auto kept = decoded(many);
    ASSERT_EQ(kept->slots().size(), 20u);
    EXPECT_EQ(kept->slots()[0]->channelNumber(), 1);
    EXPECT_TRUE(kept->slots()[1]->isBlank());
    EXPECT_EQ(kept->slots()[2]->channelNumber(), 1024);
    EXPECT_EQ(kept->slots()[2]->widget(), kept.get());
    for (const auto& [key, bad] : std::vector<std::pair<const char*, Json>>{
             {"orientation", 3}, {"busType", 0}, {"showFaderValue", "yes"}, {"slots", Json::object()}}) {
        Json broken = object;
        broken[key] = bad;
        EXPECT_ANY_THROW(decoded(broken)) << key;
        broken.erase(key);
        EXPECT_ANY_THROW(decoded(broken)) << key;
    }
    Json badSlot = object;
    badSlot["slots"] = Json::parse(R"([{"blank":false}])");
    EXPECT_ANY_THROW(decoded(badSlot));
}

// A stored size outside the editor's 5 to 400 is drawn as stored; only the
// bound every widget text has (400) holds.
TEST(DiGiCoStripWidget, TextsAreLaidOutAtTheirStoredSizes) {
    const struct {
        double value, label, drawer;
        double valueDrawn, labelDrawn, drawerDrawn;
    } cases[] = {
        {27, 14, 16, 27, 14, 16},
        {3, 2, 4.5, 3, 2, 4.5},
        {1000, 401, 650, 400, 400, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Json object = fresh()->encode();
        object["fontSizeValue"] = c.value;
        object["channelLabelTextSize"] = c.label;
        object["statusDrawerTextSize"] = c.drawer;
        const auto w = decoded(object);
        // The layout the handler is given, at an output of 1080 lines.
        const auto strip = DiGiCoStripData::make(w->stripSettings(), 1.0);
        EXPECT_DOUBLE_EQ(strip.valueAttributes.font.pointSizeF(), c.valueDrawn);
        EXPECT_NEAR(strip.unitAttributes.font.pointSizeF(), c.valueDrawn * 34 / 47, 1e-9);
        EXPECT_DOUBLE_EQ(strip.labelAttributes.font.pointSizeF(), c.labelDrawn);
        EXPECT_DOUBLE_EQ(strip.drawerAttributes.font.pointSizeF(), c.drawerDrawn);
        EXPECT_EQ(w->encode()["fontSizeValue"], c.value) << "stored as given";
    }
}

TEST(DiGiCoStripWidget, SlotList) {
    const auto w = fresh();
    int changes = 0;
    QObject::connect(w.get(), &DiGiCoStripWidget::slotsChanged, [&] { ++changes; });
    w->addChannelSlot();
    w->addBlankSlot();
    w->addChannelSlot();
    EXPECT_EQ(channels(*w), (std::vector<std::int64_t>{1, 2, -1, 3}));
    EXPECT_EQ(changes, 3);
    for (const auto& s : w->slots()) EXPECT_EQ(s->widget(), w.get());

    // The slot follows the last channel, never past 1024; all blank starts at 1.
    w->slots()[3]->setChannelNumber(1024);
    w->addChannelSlot();
    EXPECT_EQ(w->slots().back()->channelNumber(), 1024);

    const auto second = w->slots()[1];
    w->removeSlot(*second);
    EXPECT_EQ(channels(*w), (std::vector<std::int64_t>{1, -1, 1024, 1024}));
    const auto before = changes;
    w->removeSlot(*second);
    EXPECT_EQ(changes, before);

    // Dropped in the gap after position 2: directly after that slot.
    const auto first = w->slots()[0];
    w->moveSlot(*first, 3);
    EXPECT_EQ(w->slots()[2], first);
    w->moveSlot(*first, 0);
    EXPECT_EQ(w->slots()[0], first);

    const auto blanks = DiGiCoStripWidget::make(true, std::nullopt, QSizeF(100, 100), WidgetAlignment::topLeading, true);
    blanks->removeSlot(*blanks->slots()[0]);
    blanks->addBlankSlot();
    blanks->addChannelSlot();
    EXPECT_EQ(channels(*blanks), (std::vector<std::int64_t>{-1, 1}));
    while (blanks->slots().size() < DiGiCoStripWidget::maximumSlots) blanks->addBlankSlot();
    blanks->addChannelSlot();
    blanks->addBlankSlot();
    EXPECT_EQ(blanks->slots().size(), DiGiCoStripWidget::maximumSlots);
}

// Slots numbered 1 to 4; the dragged one is named by its position.
TEST(DiGiCoStripWidget, ADropOnADividerPlacesTheSlotJustAfterTheSlotAboveIt) {
    const struct {
        std::size_t dragged;
        int divider;
        std::vector<std::int64_t> order;
    } cases[] = {
        {0, 2, {2, 3, 1, 4}},
        {2, -1, {3, 1, 2, 4}},
        {3, 0, {1, 4, 2, 3}},
        {0, 3, {2, 3, 4, 1}},
        // On the divider directly above or below its own row: unchanged.
        {1, 0, {1, 2, 3, 4}},
        {1, 1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const auto w = fresh();
        for (int i = 0; i < 3; ++i) w->addChannelSlot();
        std::optional<int> dropIndex;
        std::shared_ptr<DiGiCoStripWidgetSlot> dragItem = w->slots()[c.dragged];
        DiGiCoStripWidgetSlotDropDelegate delegate{c.divider, &dropIndex, &dragItem};
        ASSERT_TRUE(delegate.validateDrop());
        delegate.dropEntered();
        EXPECT_EQ(dropIndex, c.divider);
        EXPECT_TRUE(delegate.dropUpdated());
        EXPECT_TRUE(delegate.performDrop());
        EXPECT_EQ(channels(*w), c.order) << c.dragged << " onto " << c.divider;
        EXPECT_FALSE(dropIndex);
        EXPECT_FALSE(dragItem);
    }
}

// Every drop that finds its slot reports the widget to the settings
// document, also one that leaves the order as it was.
TEST(DiGiCoStripWidget, EveryDropThatFindsItsSlotIsReported) {
    CountingWidgetDocument document;
    const auto w = fresh();
    for (int i = 0; i < 3; ++i) w->addChannelSlot();
    Composition composition(&document, QSizeF(1920, 1080), std::vector<std::shared_ptr<Widget>>{w},
                            std::set<std::int64_t>{}, std::set<Resolution>{});
    const struct {
        int divider;
        std::vector<std::int64_t> order;
    } cases[] = {{0, {1, 2, 3, 4}}, {1, {1, 2, 3, 4}}, {2, {1, 3, 2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divider);
        const auto reports = document.applied.size();
        std::optional<int> dropIndex;
        std::shared_ptr<DiGiCoStripWidgetSlot> dragItem = w->slots()[1];
        DiGiCoStripWidgetSlotDropDelegate delegate{c.divider, &dropIndex, &dragItem};
        EXPECT_TRUE(delegate.performDrop());
        EXPECT_EQ(channels(*w), c.order);
        ASSERT_TRUE(spinUntil([&] { return document.applied.size() == reports + 1; }));
        EXPECT_EQ(document.applied.back(), std::vector<QUuid>{w->id()});
    }
}

TEST(DiGiCoStripWidget, ADropWithoutItsSlotFailsClearsTheDragStateAndChangesNothing) {
    const auto w = fresh();
    w->addChannelSlot();
    w->addChannelSlot();
    std::optional<int> dropIndex = 0;
    std::shared_ptr<DiGiCoStripWidgetSlot> dragItem;
    DiGiCoStripWidgetSlotDropDelegate delegate{0, &dropIndex, &dragItem};
    // No row started a drag.
    EXPECT_FALSE(delegate.validateDrop());
    EXPECT_FALSE(delegate.dropUpdated());
    EXPECT_FALSE(delegate.performDrop());
    EXPECT_FALSE(dropIndex);
    delegate.dropEntered();
    delegate.dropExited();
    EXPECT_FALSE(dropIndex);

    // A slot removed from its widget while dragged.
    dragItem = w->slots()[0];
    dropIndex = 1;
    w->removeSlot(*dragItem);
    EXPECT_FALSE(delegate.performDrop());
    EXPECT_FALSE(dragItem);
    EXPECT_FALSE(dropIndex);
    EXPECT_EQ(channels(*w), (std::vector<std::int64_t>{2, 3}));

    // A slot whose widget is gone.
    {
        const auto gone = fresh();
        dragItem = gone->slots()[0];
    }
    EXPECT_FALSE(delegate.performDrop());
    EXPECT_FALSE(dragItem);
    EXPECT_EQ(channels(*w), (std::vector<std::int64_t>{2, 3}));
}

TEST(DiGiCoStripWidget, CopiesConversionsAndDragForm) {
    const auto w = fresh();
    w->addBlankSlot();
    auto settings = w->settings();
    settings.orientation = DiGiCoStripOrientation::vertical;
    settings.faderFractionDigits = 1;
    w->setSettings(settings);
    w->connection()->setConnectionId(QUuid::createUuid());

    const auto copy = DiGiCoStripWidget::duplicating(*w, false, QSizeF(2, 0.5));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), w->id());
    EXPECT_EQ(copy->settings(), w->settings());
    EXPECT_EQ(copy->connection()->connectionId(), w->connection()->connectionId());
    EXPECT_EQ(copy->placement().location(), QPointF(20, 10));
    EXPECT_EQ(copy->placement().size(), QSizeF(840, 125));
    ASSERT_EQ(copy->slots().size(), 2u);
    EXPECT_NE(copy->slots()[0]->id(), w->slots()[0]->id());
    EXPECT_TRUE(copy->slots()[1]->isBlank());
    EXPECT_EQ(copy->slots()[1]->widget(), copy.get());

    const auto converted = DiGiCoStripWidget::converting(*w);
    EXPECT_EQ(converted->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_EQ(converted->settings(), DiGiCoStripWidget::Settings{});
    EXPECT_EQ(converted->slots().size(), 1u);

    const auto slot = w->slots()[0];
    slot->setChannelNumber(17);
    const auto mime = slot->mimeData();
    const auto dropped = DiGiCoStripWidgetSlot::fromMimeData(*mime);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->channelNumber(), 17);
    EXPECT_NE(dropped->id(), slot->id());
    QMimeData other;
    other.setText(QStringLiteral("17"));
    EXPECT_FALSE(DiGiCoStripWidgetSlot::fromMimeData(other));
    QMimeData garbage;
    garbage.setData(QString::fromLatin1(DiGiCoStripWidgetSlot::mimeType), "{not json");
    EXPECT_FALSE(DiGiCoStripWidgetSlot::fromMimeData(garbage));
}

TEST(DiGiCoStripWidget, HandlerFollowsTheWidget) {
    TextHandlerFixture<DiGiCoStripWidget, DiGiCoStripWidgetHandler> f;
    f.make();
    DiGiCoConsole console;
    for (int i = 1; i <= 3; ++i)
        console.channels[K::channel(DiGiCoBusType::controlGroup, i)] =
            DiGiCoChannel{DiGiCoBusType::controlGroup, i, "Ch", 0.0, false, false};
    const auto start = f.host->sink->count();
    f.onQueue([&] { f.handler->update(console); });
    ASSERT_EQ(f.host->sink->count(), start + 1);
    // The fixture's widget is 400 x 60.
    EXPECT_EQ(f.host->sink->entries().back().layer->image.size(), QSize(400, 60));

    f.widget->addChannelSlot();
    f.reconfigure();
    f.onQueue([&] {
        f.handler->update(console);
        EXPECT_EQ(f.handler->drawnChannels().size(), 2u);
        EXPECT_FALSE(f.handler->lastZones());
        EXPECT_TRUE(f.handler->isAffected({K::channel(DiGiCoBusType::controlGroup, 2)}));
    });
    EXPECT_EQ(f.host->sink->entries().back().layer->image.width(),
              2 * std::lround(400 / 2.05) + std::lround(0.05 * 400 / 2.05));
}
