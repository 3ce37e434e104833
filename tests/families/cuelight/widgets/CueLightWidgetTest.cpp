// The cue-light widget and its items: numbering of new groups and slots,
// colour choices, the stored form and its older forms, the drag-and-drop
// moves of the editor, and the orientation rule.
#include "families/cuelight/widgets/CueLightWidget.h"

#include "families/cuelight/widgets/CueLightWidgetData.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace cue_light_widget_test {
namespace {

using Item = CueLightWidgetSlot;
using Kind = Item::Kind;
using W = CueLightWidget;

std::shared_ptr<W> newWidget() { return W::make(true, QPointF(0, 0), QSizeF(300, 150), WidgetAlignment::topLeading, true); }

std::vector<std::int64_t> lights(const Item::Slots& slots) {
    std::vector<std::int64_t> out;
    for (const auto& s : slots) out.push_back(s->light());
    return out;
}

std::vector<QString> names(const W& widget) {
    std::vector<QString> out;
    for (const auto& g : widget.groups()) out.push_back(g->name());
    return out;
}

TEST(CueLightWidgetSlot, NewItemsAreNumberedOnFromThePreviousLight) {
    const Item blank(Kind::blank, std::nullopt);
    EXPECT_TRUE(blank.isBlank());
    EXPECT_TRUE(blank.name().isEmpty());
    EXPECT_EQ(blank.light(), 1);
    EXPECT_FALSE(blank.slots());

    const Item first(Kind::group, std::nullopt, 1);
    EXPECT_EQ(first.light(), 1);
    ASSERT_TRUE(first.slots());
    EXPECT_EQ(lights(*first.slots()), std::vector<std::int64_t>{1});
    EXPECT_EQ(first.slots()->front()->name(), localized("WIDGET_CUELIGHT_SLOT_NAME_LABEL"));

    Item group(Kind::group, 7, 3);
    EXPECT_EQ(group.light(), 8);
    EXPECT_EQ(lights(*group.slots()), (std::vector<std::int64_t>{8, 9, 10}));

    group.slots()->back()->setLight(12);
    group.addSlot();
    EXPECT_EQ(group.slots()->back()->light(), 13) << "after the last slot's number, not the count";
    Item empty(Kind::group, std::nullopt, 0);
    empty.addSlot();
    EXPECT_EQ(lights(*empty.slots()), std::vector<std::int64_t>{1});
    Item slot(Kind::slot, 50);
    EXPECT_EQ(slot.light(), 51) << "adding does not clamp";
}

TEST(CueLightWidgetSlot, ColourChoicesAndTheStoredForm) {
    Item slot(Kind::slot, std::nullopt);
    slot.setColorSelection(Item::ColorSelection::amber);
    EXPECT_EQ(slot.color(), (StoredColor{1, 0.5, 0, 1}));
    slot.setColorSelection(Item::ColorSelection::custom);
    EXPECT_EQ(slot.color(), (StoredColor{1, 0.5, 0, 1})) << "custom keeps the colour";
    EXPECT_TRUE(slot.encode().contains("customColor"));
    slot.setColorSelection(Item::ColorSelection::blue);
    EXPECT_FALSE(slot.encode().contains("customColor"));
    EXPECT_FALSE(slot.encode().contains("slots"));

    std::vector<std::string> keys;
    const Item group(Kind::group, std::nullopt, 0);
    const auto groupJson = group.encode();
    for (const auto& [key, value] : groupJson.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"blank", "name", "light", "colorSelection", "slots"}));
    const auto readGroup = Item::decode(group.encode());
    ASSERT_TRUE(readGroup->slots());
    EXPECT_TRUE(readGroup->slots()->empty()) << "an empty slot list stays a list";

    auto stored = stored::Json::parse(R"({"blank": false, "name": "A", "light": 3, "colorSelection": 99})");
    EXPECT_EQ(Item::decode(stored)->color(), Item::standardRed()) << "custom without its colour";
    stored["colorSelection"] = 7;
    EXPECT_EQ(Item::decode(stored)->colorSelection(), Item::ColorSelection::red);
    stored["colorSelection"] = 3;
    stored["customColor"] = stored::Json::parse(R"({"red": 0.2, "green": 0.2, "blue": 0.2, "opacity": 1})");
    EXPECT_EQ(Item::decode(stored)->color(), (StoredColor{0, 0, 1, 1})) << "a preset ignores the stored colour";
    for (const char* key : {"blank", "name", "light", "colorSelection"}) {
        auto bad = stored;
        bad.erase(key);
        EXPECT_THROW(Item::decode(bad), StoredValueError) << key;
    }
}

TEST(CueLightWidgetSlot, DragDataCarriesTheItemAndNothingElse) {
    Item group(Kind::group, 4, 2);
    group.setName(QStringLiteral("Fly floor"));
    const auto data = group.mimeData();
    const auto read = Item::fromMimeData(*data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("Fly floor"));
    EXPECT_EQ(lights(*read->slots()), (std::vector<std::int64_t>{5, 6}));
    EXPECT_NE(read->id(), group.id());
    QMimeData garbage;
    garbage.setData(QString::fromLatin1(Item::mimeType), "{\"blank\": 1}");
    EXPECT_FALSE(Item::fromMimeData(garbage));
    QMimeData huge;
    huge.setData(QString::fromLatin1(Item::mimeType), QByteArray(Item::maximumMimeBytes + 1, ' '));
    EXPECT_FALSE(Item::fromMimeData(huge));
}

struct DropFixture {
    std::shared_ptr<W> widget = newWidget();
    CueLightDragState state;
    DropFixture() {
        widget->addGroup();
        widget->addBlank();
        widget->addGroup();
        for (int i = 0; i < int(widget->groups().size()); ++i)
            widget->groups()[std::size_t(i)]->setName(QString::number(i));
        widget->groups()[0]->addSlot();
    }
    bool drop(const std::shared_ptr<Item>& item, int section, int index) {
        state.dragItem = item;
        CueLightWidgetSlotDropDelegate d({section, index}, state);
        d.dropEntered();
        const bool done = d.performDrop();
        EXPECT_FALSE(state.dragItem);
        EXPECT_FALSE(state.dropIndex);
        return done;
    }
};

TEST(CueLightWidgetSlotDrop, GroupLevelItemsMoveAmongThemselves) {
    const std::vector<std::tuple<int, int, std::vector<QString>>> cases{
        {3, -1, {"3", "0", "1", "2"}}, // the last before the first
        {3, 0, {"0", "3", "1", "2"}},  // the last after the first
        {0, 2, {"1", "2", "0", "3"}},  // the first after the third
        {1, 1, {"0", "1", "2", "3"}},  // after itself
        {1, 0, {"0", "1", "2", "3"}},  // after the item just before it
        {2, -1, {"2", "0", "1", "3"}}, // a blank to the top
    };
    for (const auto& [from, section, expected] : cases) {
        DropFixture f;
        EXPECT_TRUE(f.drop(f.widget->groups()[std::size_t(from)], section, -2));
        EXPECT_EQ(names(*f.widget), expected) << from << " to " << section;
    }
}

TEST(CueLightWidgetSlotDrop, SlotsMoveWithinAndBetweenGroupsAndNeverToTheWrongLevel) {
    DropFixture f;
    const auto group0 = f.widget->groups()[0];
    const auto group1 = f.widget->groups()[1];
    const auto first = group0->slots()->front();
    // Wrong levels: nothing moves, and the drag state is cleared all the same.
    EXPECT_FALSE(f.drop(first, 0, -2));
    EXPECT_FALSE(f.drop(group0, 1, 0));
    EXPECT_FALSE(f.drop(first, 2, -1)) << "a blank holds no slots";
    f.state.dragItem = first;
    EXPECT_FALSE(CueLightWidgetSlotDropDelegate({0, -2}, f.state).dropUpdated());
    EXPECT_TRUE(CueLightWidgetSlotDropDelegate({0, 1}, f.state).dropUpdated());

    EXPECT_TRUE(f.drop(first, 0, 1));
    EXPECT_EQ(group0->slots()->back(), first) << "the first slot after the last one";
    EXPECT_TRUE(f.drop(first, 1, -1));
    EXPECT_EQ(group1->slots()->front(), first);
    EXPECT_EQ(group0->slots()->size(), 1u);
    EXPECT_EQ(group1->slots()->size(), 2u);
    EXPECT_EQ(first->widget(), f.widget.get());
}

TEST(CueLightWidget, ANewWidgetAndItsItems) {
    const auto w = newWidget();
    const auto& s = w->settings();
    EXPECT_EQ(s.orientation, W::Orientation::horizontal);
    EXPECT_EQ(s.groupPosition, W::GroupPosition::top);
    EXPECT_TRUE(s.showGroup && s.showName);
    EXPECT_EQ(s.slotBackgroundColor, (StoredColor{0, 0, 0, 0.7}));
    EXPECT_EQ(s.blankSlotBackgroundColor, (StoredColor{0, 0, 0, 0.9}));
    EXPECT_EQ(s.groupTextSize, 27);
    ASSERT_EQ(w->groups().size(), 1u);
    EXPECT_EQ(lights(*w->groups().front()->slots()), std::vector<std::int64_t>{1});
    EXPECT_EQ(w->groups().front()->widget(), w.get());
    EXPECT_FALSE(w->canResetSize());

    w->groups().front()->slots()->front()->setLight(7);
    w->addGroup();
    EXPECT_EQ(w->groups().back()->light(), 8);
    EXPECT_EQ(lights(*w->groups().back()->slots()), std::vector<std::int64_t>{8});
    w->addBlank();
    w->addGroup();
    EXPECT_EQ(w->groups().back()->light(), 1) << "after a blank";
    EXPECT_EQ(w->groups().back()->slots()->front()->widget(), w.get());

    // A slot whose id sits in two groups leaves both; removing a blank removes only it.
    const auto shared = w->groups()[0]->slots()->front();
    auto list = *w->groups()[1]->slots();
    list.push_back(shared);
    w->groups()[1]->setSlots(list);
    w->removeSlot(*shared);
    EXPECT_TRUE(w->groups()[0]->slots()->empty());
    EXPECT_EQ(w->groups()[1]->slots()->size(), 1u);
    w->removeGroup(*w->groups()[2]);
    EXPECT_EQ(w->groups().size(), 3u);
    EXPECT_FALSE(w->groups()[2]->isBlank());
}

TEST(CueLightWidget, AnOrientationMovesTheHeadersToItsFirstSide) {
    const auto w = newWidget();
    auto s = w->settings();
    s.groupPosition = W::GroupPosition::bottom;
    w->setSettings(s);
    int changes = 0;
    QObject::connect(w.get(), &W::settingsChanged, [&] { ++changes; });
    w->setOrientation(W::Orientation::vertical);
    EXPECT_EQ(w->settings().groupPosition, W::GroupPosition::leading);
    w->setOrientation(W::Orientation::vertical);
    EXPECT_EQ(changes, 1) << "the same value again is no change";
    w->setOrientation(W::Orientation::horizontal);
    EXPECT_EQ(w->settings().groupPosition, W::GroupPosition::top);
    w->setGroupTextPointSize(2);
    EXPECT_EQ(w->settings().groupTextSize, 5);
    w->setGroupTextPointSize(1000);
    EXPECT_EQ(w->settings().groupTextSize, 400);
}

TEST(CueLightWidget, CopiesAndConversions) {
    auto source = W::make(true, QPointF(100, 100), QSizeF(200, 80), WidgetAlignment::topLeading, true);
    source->groups().front()->setName(QStringLiteral("Deck"));
    const auto copy = W::duplicating(*source, false, QSizeF(2, 0.5));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->placement().location(), QPointF(200, 50));
    EXPECT_EQ(copy->placement().size(), QSizeF(400, 40));
    EXPECT_EQ(copy->groups().front()->name(), QStringLiteral("Deck"));
    EXPECT_NE(copy->groups().front()->id(), source->groups().front()->id());
    EXPECT_EQ(copy->groups().front()->widget(), copy.get());
    EXPECT_EQ(W::duplicating(*source, false, std::nullopt)->placement().location(), QPointF(0, 0));
}

TEST(CueLightWidget, TheStoredFormReadsBackWhole) {
    const auto w = newWidget();
    w->addBlank();
    w->addGroup();
    w->groups().back()->slots()->front()->setColorSelection(Item::ColorSelection::custom);
    w->groups().back()->slots()->front()->setColor(StoredColor{0.1, 0.2, 0.3, 1});
    w->setOrientation(W::Orientation::vertical);
    const auto json = w->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "location", "size", "fontSizeValue", "textFont",
                                              "textBold", "textItalic", "textUnderline", "connectionId", "orientation",
                                              "showGroup", "groupPosition", "showName", "groupTextColor",
                                              "slotTextColor", "groupTextSizeValue", "groupBackgroundColor",
                                              "slotBackgroundColor", "blankSlotBackgroundColor", "groups"}));
    const auto read = W::decode(json, {}, std::nullopt);
    EXPECT_EQ(read->encode(), json);
    EXPECT_EQ(read->groups().back()->slots()->front()->widget(), read.get());

    auto older = json;
    older.erase("groupTextSizeValue");
    older["groupTextSize"] = 400;
    EXPECT_EQ(W::decode(older, {}, std::nullopt)->settings().groupTextSize, 31.5);
    older.erase("groupTextSize");
    EXPECT_EQ(W::decode(older, {}, std::nullopt)->settings().groupTextSize, 27);
    for (const auto& [key, value] : std::vector<std::pair<const char*, stored::Json>>{
             {"orientation", 3}, {"groupPosition", 0}, {"groups", "x"}, {"showName", 1}}) {
        auto bad = json;
        bad[key] = value;
        EXPECT_ANY_THROW(W::decode(bad, {}, std::nullopt)) << key;
    }
    auto font = json;
    font["textFont"] = 17;
    EXPECT_EQ(W::decode(font, {}, std::nullopt)->textFormat()->font(), WidgetFont::menlo);
}

TEST(CueLightWidget, TheOlderLayoutIsSizedFromItsGrid) {
    const auto w = newWidget();
    w->groups().front()->addSlot();
    w->groups().front()->addSlot();
    auto stored = w->encode();
    stored["size"] = 300;
    stored["groupTextSize"] = 300;
    stored["row"] = 1;
    stored["column"] = 150;
    stored["alignment"] = 1;
    const double header = CueLightWidgetData::legacyHeaderThickness(WidgetFont::menlo, LegacyWidgetFontSize::medium,
                                                                    ResolutionPreset::hd1080p);
    const auto read = W::decode(stored, {}, ResolutionPreset::hd1080p);
    EXPECT_EQ(read->placement().size(), QSizeF(309, header + 6 + 66));
    EXPECT_EQ(read->placement().location().y(), 15 + 36);

    stored["orientation"] = 2;
    EXPECT_EQ(W::decode(stored, {}, ResolutionPreset::hd1080p)->placement().size(), QSizeF(99 + header + 6, 210));
    EXPECT_EQ(W::legacyGridSize(LegacyWidgetFontSize::medium, LegacyWidgetFontSize::medium, WidgetFont::menlo,
                                W::Orientation::horizontal, false, 0, ResolutionPreset::hd720p),
              QSizeF(0, 44));

    const QSizeF size(200, 100);
    EXPECT_EQ(W::legacyLocation(ResolutionPreset::hd720p, 1, 150, {}, WidgetAlignment::topLeading, size),
              QPointF((1280 - 200) / 2.0, 46));
    EXPECT_EQ(W::legacyLocation(ResolutionPreset::hd720p, 9999, 0, {400, 300}, WidgetAlignment::bottomTrailing, size),
              QPointF(410 - (200 - 320), 310 - (100 - 160)));
    EXPECT_EQ(W::legacyLocation(ResolutionPreset::hd720p, 9999, 0, {5000, -50}, WidgetAlignment::topLeading, size),
              QPointF(1080, 0)) << "clamped into the frame";
    EXPECT_EQ(W::legacyLocation(ResolutionPreset::hd720p, 0, 0, {}, WidgetAlignment::topLeading, {2000, 100}),
              QPointF(0, 10)) << "larger than the frame: at 0";
}

TEST(CueLightWidget, AnOverlayCueLightBecomesAGrid) {
    const auto old = LegacyWidget::decode(stored::Json::parse(R"({
        "id": "0C2B5B44-5D7A-4E8B-9C1D-2E3F4A5B6C7D", "name": "Lights", "enabled": true, "row": 0, "column": 0,
        "location": [0, 0], "kind": 10, "size": 0, "alignment": 1, "font": 2, "bold": true, "italic": false,
        "underline": false, "style": 1, "variablePattern": "", "cueList": 1, "staticText": "",
        "baseColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1},
        "outlineColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1}, "connectionId": "1C2B5B44-5D7A-4E8B-9C1D-2E3F4A5B6C7D",
        "cueLight": {"orientation": 2, "showGroup": true, "groupPosition": 4, "showName": false,
          "groupTextColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1},
          "slotTextColor": {"red": 1, "green": 1, "blue": 1, "opacity": 1}, "groupTextSize": 100,
          "groupBackgroundColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1},
          "slotBackgroundColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1},
          "blankSlotBackgroundColor": {"red": 0, "green": 0, "blue": 0, "opacity": 1},
          "groups": [{"blank": false, "name": "SM", "light": 1, "colorSelection": 2,
                      "slots": [{"blank": false, "name": "Go", "light": 4, "colorSelection": 1}]},
                     {"blank": true, "name": "", "light": 1, "colorSelection": 1}]}})"));
    const auto w = W::legacy(old, ResolutionPreset::hd720p);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->id(), old.id);
    EXPECT_EQ(w->settings().orientation, W::Orientation::vertical);
    EXPECT_EQ(w->settings().groupPosition, W::GroupPosition::trailing);
    EXPECT_EQ(w->settings().groupTextSize, 18);
    EXPECT_EQ(w->textFormat()->fontSize().rawValue, 27) << "the original size reads as medium text";
    EXPECT_TRUE(w->textFormat()->bold());
    EXPECT_EQ(w->connection()->connectionId(), old.connectionId);
    ASSERT_EQ(w->groups().size(), 2u);
    EXPECT_EQ(w->groups().front()->slots()->front()->light(), 4);
    const double header =
        CueLightWidgetData::legacyHeaderThickness(WidgetFont::arial, LegacyWidgetFontSize::tiny, ResolutionPreset::hd720p);
    EXPECT_EQ(w->placement().size(), QSizeF(66 + header + 4, 2 * 44 + 4));
    EXPECT_EQ(w->placement().location(), QPointF(10, 10));
}

} // namespace
} // namespace cue_light_widget_test
} // namespace kestrin
