#include "../LayoutTestSupport.h"

#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetKind.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Json = nlohmann::ordered_json;
using namespace kestrin::test;

std::string text(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// A show's composition as the application writes it: two widgets listed in
// an order unlike their drawing order, a custom size.
Json fixture() {
    auto a = TestTextWidget::make(true, QPointF(10, 20), QSizeF(300, 100));
    auto b = TestTextWidget::make(false, QPointF(400, 20), QSizeF(300, 100));
    Composition c(nullptr, QSizeF(2000, 1000), {a, b}, {1, 2}, {});
    c.setWidgetsZOrder({b->id(), a->id()});
    return c.encode();
}

TEST(CompositionStoredForm, AShowsCompositionRoundTripsToIdenticalJsonWithKeysInOrder) {
    const Json stored = fixture();
    std::vector<std::string> expected{"id", "name", "defaultForResolution", "resolutionPreset", "resolution", "oscId"};
    for (auto kind : allWidgetKinds()) expected.push_back(Composition::storedKey(kind));
    expected.push_back("widgets");
    expected.push_back("widgetsZOrder");
    EXPECT_EQ(keysOf(stored), expected);
    EXPECT_EQ(expected.size(), 53u);
    EXPECT_EQ(stored["oscId"], 3);

    const auto read = Composition::decode(stored, std::nullopt, nullptr);
    const Json again = read->encode();
    EXPECT_EQ(again.dump(), stored.dump());
    // A second reading is another composition with the same identity.
    const auto other = Composition::decode(stored, std::nullopt, nullptr);
    EXPECT_EQ(other->id(), read->id());
    EXPECT_NE(other->runningId(), read->runningId());
}

TEST(CompositionStoredForm, FixedPresetsWriteNoResolutionAndReadTheirSize) {
    Composition empty(nullptr, QSizeF(1280, 720), {}, {}, {});
    const Json stored = empty.encode();
    EXPECT_FALSE(stored.contains("resolution"));
    for (auto kind : allWidgetKinds()) EXPECT_EQ(stored.at(Composition::storedKey(kind)), Json::array());
    EXPECT_EQ(stored["widgets"], Json::array());
    EXPECT_EQ(stored["widgetsZOrder"], Json::array());
    EXPECT_TRUE(stored.contains("midi"));
    EXPECT_FALSE(stored.contains("midiShowControl"));

    struct Case {
        Json preset;
        QSizeF size;
        ResolutionPreset expected;
    };
    const std::vector<Case> cases{
        {3, {3840, 2160}, ResolutionPreset::hd4k},
        {4, {720, 1280}, ResolutionPreset::hd720pPortrait},
        {7, {1920, 1080}, ResolutionPreset::hd1080p}, // names no preset
        {-1, {1920, 1080}, ResolutionPreset::hd1080p},
    };
    for (const auto& c : cases) {
        Json object = stored;
        object["resolutionPreset"] = c.preset;
        const auto read = Composition::decode(object, std::nullopt, nullptr);
        EXPECT_EQ(read->resolutionPreset(), c.expected) << c.preset;
        EXPECT_EQ(read->gridSize(), c.size) << c.preset;
        EXPECT_EQ(read->resolution(), Resolution(int(c.size.width()), int(c.size.height())));
        EXPECT_EQ(read->name(), empty.name()); // a stored name stays
    }
}

TEST(CompositionStoredForm, RequiredMembersAndCustomSizesAreChecked) {
    const Json stored = fixture();
    for (const char* key : {"id", "name", "defaultForResolution", "resolutionPreset", "resolution", "widgets"}) {
        Json object = stored;
        object.erase(key);
        EXPECT_THROW(Composition::decode(object, std::nullopt, nullptr), StoredValueError) << key;
    }
    // The id list is required also of an older form read with a preset.
    Json unlisted = stored;
    unlisted.erase("widgets");
    EXPECT_THROW(Composition::decode(unlisted, ResolutionPreset::hd720p, nullptr), StoredValueError);
    Json fraction = stored;
    fraction["resolution"] = Json{{"width", 1920.5}, {"height", 1000}};
    EXPECT_THROW(Composition::decode(fraction, std::nullopt, nullptr), StoredValueError);
    // Sizes that would make every scale factor infinite, or bitmaps huge: the
    // composition works at them bounded and writes them back as they were.
    for (const auto& [size, bounded] : {std::pair{Json{{"width", 0}, {"height", 1000}}, Resolution(1, 1000)},
                                        std::pair{Json{{"width", -5}, {"height", 1000}}, Resolution(1, 1000)},
                                        std::pair{Json{{"width", 16385}, {"height", 1000}}, Resolution(16384, 1000)}}) {
        Json object = stored;
        object["resolution"] = size;
        const auto read = Composition::decode(object, std::nullopt, nullptr);
        EXPECT_EQ(read->resolution(), bounded) << size;
        EXPECT_EQ(read->width(), bounded.size().width()) << size;
        EXPECT_EQ(read->encode().at("resolution"), size);
    }
    Json largest = stored;
    largest["resolution"] = Json{{"width", 16384}, {"height", 16384}};
    EXPECT_EQ(Composition::decode(largest, std::nullopt, nullptr)->resolution(), Resolution(16384, 16384));
    // A widget id in the list that is not an id.
    Json badList = stored;
    badList["widgets"].push_back("not an id");
    EXPECT_THROW(Composition::decode(badList, std::nullopt, nullptr), StoredValueError);
}

TEST(CompositionStoredForm, AMissingOscIdTakesTheLowestFreeNumber) {
    Json stored = fixture();
    stored.erase("oscId");
    std::set<std::int64_t> most;
    for (int i = 1; i <= 998; ++i) most.insert(i);
    const std::vector<std::pair<std::set<std::int64_t>, std::int64_t>> cases{{{}, 1}, {{1, 2, 3}, 4}, {most, 999}};
    for (const auto& [used, expected] : cases) {
        EXPECT_EQ(Composition::decode(stored, std::nullopt, nullptr, used)->oscId(), expected);
    }
    // Stored as null, the number is missing too.
    stored["oscId"] = nullptr;
    EXPECT_EQ(Composition::decode(stored, std::nullopt, nullptr, {1, 2, 3})->oscId(), 4);
}

TEST(CompositionStoredForm, WidgetsFollowTheStoredListAndTheDrawingOrderNamesEachOnce) {
    Json stored = fixture();
    const std::string key = Composition::storedKey(testKind);
    const auto a = stored[key][0]["id"];
    const auto b = stored[key][1]["id"];
    // Listed b before a; a third stored widget that the list does not name is dropped.
    auto stray = stored[key][0];
    stray["id"] = text(QUuid::createUuid());
    stored[key].push_back(stray);
    stored["widgets"] = Json{b, a};
    const QUuid unknown = QUuid::createUuid();
    stored["widgetsZOrder"] = Json{a, text(unknown), a};
    const auto read = Composition::decode(stored, std::nullopt, nullptr);
    ASSERT_EQ(read->widgets().size(), 2u);
    EXPECT_EQ(text(read->widgets()[0]->id()), b);
    EXPECT_EQ(text(read->widgets()[1]->id()), a);
    for (const auto& w : read->widgets()) EXPECT_EQ(w->composition(), read.get());
    // Unknown and repeated ids dropped, the widget left out put on top.
    ASSERT_EQ(read->widgetsZOrder().size(), 2u);
    EXPECT_EQ(text(read->widgetsZOrder()[0]), a);
    EXPECT_EQ(text(read->widgetsZOrder()[1]), b);

    stored.erase("widgetsZOrder");
    const auto unordered = Composition::decode(stored, std::nullopt, nullptr);
    EXPECT_EQ(unordered->widgetsZOrder(),
              (std::vector<QUuid>{unordered->widgets()[0]->id(), unordered->widgets()[1]->id()}));
}

// A hand-made list may name one id many times: each name takes the next
// stored widget of that id, names beyond them are dropped, and the first
// place of an id in the drawing order is the one that counts.
TEST(CompositionStoredForm, IdsNamedManyTimesAreTakenOnceInTheirFirstPlace) {
    Json stored = fixture();
    const std::string key = Composition::storedKey(testKind);
    const auto a = stored[key][0]["id"];
    const auto b = stored[key][1]["id"];
    stored["widgets"] = Json{b, a, b, a, b};
    stored["widgetsZOrder"] = Json{b, a, b, a, a};
    const auto read = Composition::decode(stored, std::nullopt, nullptr);
    ASSERT_EQ(read->widgets().size(), 2u);
    EXPECT_EQ(text(read->widgets()[0]->id()), b);
    EXPECT_EQ(text(read->widgets()[1]->id()), a);
    ASSERT_EQ(read->widgetsZOrder().size(), 2u);
    EXPECT_EQ(text(read->widgetsZOrder()[0]), b);
    EXPECT_EQ(text(read->widgetsZOrder()[1]), a);

    // Two stored widgets of one id, named three times: both kept, in stored order.
    auto twin = stored[key][0];
    twin["location"] = Json::array({777.0, 20.0});
    stored[key].push_back(twin);
    stored["widgets"] = Json{a, b, a, a};
    const auto twins = Composition::decode(stored, std::nullopt, nullptr);
    ASSERT_EQ(twins->widgets().size(), 3u);
    EXPECT_EQ(text(twins->widgets()[0]->id()), a);
    EXPECT_EQ(text(twins->widgets()[1]->id()), b);
    EXPECT_EQ(twins->widgets()[2]->placement().location(), QPointF(777, 20));
    EXPECT_EQ(twins->widgetsZOrder().size(), 2u);

    // Read with a preset, every name of an id gives that id's widget the one new id.
    stored[key].erase(2);
    for (auto& w : stored[key]) {
        w["row"] = 0;
        w["column"] = 0;
        w["size"] = 50;
    }
    stored["widgets"] = Json{a, a, b};
    stored["widgetsZOrder"] = Json{b, a};
    const auto renewed = Composition::decode(stored, ResolutionPreset::hd4k, nullptr);
    ASSERT_EQ(renewed->widgets().size(), 2u);
    EXPECT_NE(text(renewed->widgets()[0]->id()), a);
    EXPECT_EQ(renewed->widgetsZOrder(),
              (std::vector<QUuid>{renewed->widgets()[1]->id(), renewed->widgets()[0]->id()}));
}

TEST(CompositionStoredForm, AnOlderFormReadWithAPresetKeepsItsDrawingOrderUnderTheNewIds) {
    Json stored = fixture(); // drawing order b, a; listed a, b
    const std::string key = Composition::storedKey(testKind);
    for (auto& w : stored[key]) {
        w["row"] = 0;
        w["column"] = 0;
        w["size"] = 50;
    }
    const QUuid oldA = QUuid::fromString(QString::fromStdString(stored[key][0]["id"].get<std::string>()));
    const auto read = Composition::decode(stored, ResolutionPreset::hd4k, nullptr);
    ASSERT_EQ(read->widgets().size(), 2u);
    EXPECT_NE(read->widgets()[0]->id(), oldA);
    EXPECT_EQ(read->widgetsZOrder(), (std::vector<QUuid>{read->widgets()[1]->id(), read->widgets()[0]->id()}));
    EXPECT_NE(text(read->id()), stored["id"].get<std::string>());
    EXPECT_EQ(read->resolutionPreset(), ResolutionPreset::hd4k);
    EXPECT_EQ(read->gridSize(), QSizeF(3840, 2160));
    EXPECT_TRUE(read->defaultForResolution());
    EXPECT_EQ(read->name(), QStringLiteral("Composition 4K Landscape"));
}

TEST(CompositionStoredForm, ACarriedWidgetWithoutAnIdSurvivesEverySave) {
    // A kind no family draws, stored without an id the list could name.
    const WithdrawnWidgetKind withdrawn(WidgetKind::cueLight);
    const auto unregistered = std::optional(WidgetKind::cueLight);
    const std::string key = Composition::storedKey(*unregistered);
    Json stored = fixture();
    stored[key] = Json::array({Json{{"something", "else"}}});
    const auto first = Composition::decode(stored, std::nullopt, nullptr);
    ASSERT_EQ(first->widgets().size(), 3u);
    const auto second = Composition::decode(first->encode(), std::nullopt, nullptr);
    ASSERT_EQ(second->widgets().size(), 3u);
    EXPECT_EQ(second->widgets()[2]->kind(), *unregistered);
    EXPECT_EQ(second->encode()[key], stored[key]);
}

TEST(CompositionStoredForm, TheNumberIsAnIntegerOrTheCompositionIsRefused) {
    for (const Json& value : {Json("3"), Json(2.5)}) {
        Json stored = fixture();
        stored["oscId"] = value;
        EXPECT_THROW(Composition::decode(stored, std::nullopt, nullptr, {}), StoredValueError) << value.dump();
    }
}

} // namespace
} // namespace kestrin
