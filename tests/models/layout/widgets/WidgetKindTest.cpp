/*
 * Pins the fixed tables about widget kinds: raw numbers, case names, connection kinds, the parts a
 * kind has, and the order in menus. Several checks count over the full list of kinds, so adding a
 * kind or changing its parts means updating the totals here. The menu test flattens the add-widget
 * tree with collect to see that no kind is missing or doubled. The last test covers the texts
 * shown for a connection's state and which states let data through.
 */
#include "models/layout/widgets/WidgetKind.h"

#include <gtest/gtest.h>

#include <map>

using namespace kestrin;

namespace {

TEST(WidgetKind, RawValuesNamesAndConnectionKinds) {
    EXPECT_EQ(allWidgetKinds().size(), 45u);
    // Raw values run from 0 to 44, so 45 is the first one past the end.
    EXPECT_FALSE(widgetKindFromRawValue(45));
    EXPECT_FALSE(widgetKindFromRawValue(-1));
    const struct {
        int raw;
        WidgetKind kind;
        const char* name;
        std::optional<ConnectionKind> connection;
    } cases[] = {
        {0, WidgetKind::absoluteCue, "absoluteCue", ConnectionKind::absolute},
        {5, WidgetKind::dateTime, "dateTime", std::nullopt},
        {18, WidgetKind::etcResponseTimecode, "etcResponseTimecode", ConnectionKind::etcResponse},
        {21, WidgetKind::ltc, "ltc", ConnectionKind::linearTimecode},
        {37, WidgetKind::sACN, "sACN", ConnectionKind::sACN},
        {38, WidgetKind::showInfo, "showInfo", std::nullopt},
        {41, WidgetKind::staticImage, "staticImage", std::nullopt},
        {44, WidgetKind::stsElapsed, "stsElapsed", ConnectionKind::sts},
    };
    // Number and name are both read back to the kind, so a row fails if either direction of the
    // mapping is off.
    for (const auto& c : cases) {
        EXPECT_EQ(widgetKindFromRawValue(c.raw), c.kind);
        EXPECT_EQ(caseName(c.kind), c.name);
        EXPECT_EQ(widgetKindFromCaseName(c.name), c.kind);
        EXPECT_EQ(connectionKind(c.kind), c.connection);
    }
    int withoutConnection = 0;
    for (auto kind : allWidgetKinds()) {
        // The negated optional adds 1 for a kind without a connection and 0 otherwise.
        withoutConnection += !connectionKind(kind);
        EXPECT_EQ(hasConnectionPart(kind), connectionKind(kind).has_value());
        // A kind whose title resolves to nothing more than its own key fails here.
        EXPECT_NE(title(kind).resolved(), QString::fromStdString(std::string(titleKey(kind)))) << caseName(kind);
    }
    EXPECT_EQ(withoutConnection, 4);
}

// Counts the kinds that have each part. Of the 45, 4 have no alignment, 7 no custom style, 1 no
// text format and 4 no text colour.
TEST(WidgetKind, FamilyCapabilityCounts) {
    int alignable = 0, style = 0, format = 0, color = 0;
    for (auto kind : allWidgetKinds()) {
        alignable += hasAlignablePart(kind);
        style += hasCustomStylePart(kind);
        format += hasTextFormat(kind);
        color += hasTextColor(kind);
    }
    EXPECT_EQ(alignable, 41);
    EXPECT_EQ(style, 38);
    EXPECT_EQ(format, 44);
    EXPECT_EQ(color, 41);
}

TEST(WidgetSubcategory, KindsInMenuOrder) {
    EXPECT_FALSE(widgetSubcategoryFromRawValue(13));
    // Compared as a list, so the menu order counts: the channel comes after both snapshot kinds.
    const std::vector<WidgetKind> digico{WidgetKind::digicoInfo, WidgetKind::digicoSnapshot,
                                         WidgetKind::digicoSnapshotElapsed, WidgetKind::digicoChannel,
                                         WidgetKind::digicoStrip};
    EXPECT_EQ(kinds(WidgetSubcategory::digico), digico);
}

// Walks an item and everything below it. An item with a kind is a leaf and must have no children;
// an item without one is a group, which isn't counted itself.
void collect(const AddWidgetMenuItem& item, std::map<WidgetKind, int>& leaves) {
    if (item.kind) {
        EXPECT_TRUE(item.items.empty());
        // The map starts a new kind at 0, so the first visit makes it 1 and a second visit would
        // make it 2.
        ++leaves[*item.kind];
    }
    for (const auto& child : item.items) collect(child, leaves);
}

TEST(AddWidgetMenuItem, TreeHoldsEveryKindOnceWithFreshIds) {
    const auto menu = AddWidgetMenuItem::makeMenu();
    ASSERT_EQ(menu.size(), 7u);
    std::map<WidgetKind, int> leaves;
    for (const auto& category : menu) collect(category, leaves);
    // The size shows that no kind is missing, and the counts below show that none appears twice;
    // neither check would do alone.
    EXPECT_EQ(leaves.size(), 45u);
    for (const auto& [kind, count] : leaves) EXPECT_EQ(count, 1) << caseName(kind);

    const auto& showControl = menu[5].items;
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(showControl.size(), 5u);
    EXPECT_EQ(showControl[0].kind, WidgetKind::customOSC);
    EXPECT_EQ(showControl[1].kind, WidgetKind::cueLight);
    EXPECT_EQ(showControl[2].title, title(WidgetSubcategory::etcResponse).resolved());
    EXPECT_EQ(showControl[3].kind, WidgetKind::ltc);
    EXPECT_EQ(showControl[4].items.size(), 2u);
    EXPECT_EQ(menu[0].items.size(), 4u);
    EXPECT_EQ(menu[6].title, QStringLiteral("General"));

    const auto again = AddWidgetMenuItem::makeMenu();
    // Two menus built one after the other share no id here, neither for a category nor for an item
    // two levels further down.
    EXPECT_NE(again[0].id, menu[0].id);
    EXPECT_NE(again[0].items[0].items[0].id, menu[0].items[0].items[0].id);
}

TEST(WidgetHandlerConnectionCondition, PlaceholderTexts) {
    const auto unassigned = WidgetHandlerConnectionCondition::unassigned();
    EXPECT_EQ(unassigned.placeholderText(), QStringLiteral("No connection assigned"));
    EXPECT_FALSE(unassigned.letsDataThrough());
    const auto disabled = WidgetHandlerConnectionCondition::available(ConnectionStatus::disabled());
    EXPECT_EQ(disabled.placeholderText(), QStringLiteral("Disabled"));
    EXPECT_FALSE(disabled.letsDataThrough());
    const auto connected = WidgetHandlerConnectionCondition::available(ConnectionStatus::connected());
    EXPECT_EQ(connected.placeholderText(), QStringLiteral("Connected"));
    // A lost connection or one with errors still lets data through; of the states tried here,
    // unassigned and disabled hold it back.
    for (const auto& status : {ConnectionStatus::connected(), ConnectionStatus::listening(),
                               ConnectionStatus::initialized(), ConnectionStatus::disconnected(QStringLiteral("x")),
                               ConnectionStatus::connectedErrors()}) {
        EXPECT_TRUE(WidgetHandlerConnectionCondition::available(status).letsDataThrough());
    }
    // Equal addresses show that the function returns a reference to one shared string and doesn't
    // build a new one per call.
    EXPECT_EQ(&widgetWaitingText(), &widgetWaitingText());
    EXPECT_EQ(widgetWaitingText(), QStringLiteral("Waiting for data…"));
}

} // namespace
