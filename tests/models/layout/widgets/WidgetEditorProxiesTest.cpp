/*
 * Checks the proxies through which an editor treats a selection of widgets as one thing. The
 * colour, format and general proxies hand out sources for the selected widgets, or nothing when
 * one of them lacks the capability, and edits made on a source land in its widget. The placement
 * proxy turns steps and typed values into moves and resizes that stay within the composition. Its
 * tests build widgets and composition together in Selection and then read the results from the
 * widgets, not from the proxy.
 */
#include "models/layout/LayoutTestSupport.h"

#include "models/layout/widgets/WidgetEditorProxies.h"

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::test;
using Json = nlohmann::ordered_json;

namespace {

// A widget of a kind no family has registered: it has no parts but the
// common one and its placement, like a static image.
std::shared_ptr<Widget> partless(WidgetKind kind) {
    // The stored object holds just an id and a name. The caller picks the kind, which decides
    // whether the widget counts as having a connection.
    return std::make_shared<OpaqueWidget>(
        kind, Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"name", "x"}}, WidgetMigrationIds{});
}

// One widget without the part is enough to withhold the sources of the whole selection, so an
// editor never changes just some of the selected widgets.
TEST(WidgetEditorProxies, SourcesOnlyWhenEveryWidgetHasTheCapability) {
    const WidgetSelection two{TestTextWidget::make(), TestTextWidget::make()};
    const WidgetSelection mixed{TestTextWidget::make(), partless(WidgetKind::staticImage)};
    const WidgetColorProxy colors(two);
    ASSERT_TRUE(colors.colorSources());
    EXPECT_EQ(colors.colorSources()->size(), 2u);
    EXPECT_NE((*colors.colorSources())[0]->id(), (*colors.colorSources())[1]->id());
    EXPECT_FALSE(WidgetColorProxy(mixed).colorSources());
    EXPECT_FALSE(WidgetFormatProxy(mixed).decorationSources());
    EXPECT_FALSE(WidgetFormatProxy(mixed).alignableSources());
    // An empty selection gives an empty list rather than no list, as no widget in it lacks the
    // capability.
    EXPECT_TRUE(WidgetColorProxy({}).colorSources());
    EXPECT_TRUE(WidgetColorProxy({}).colorSources()->empty());
}

TEST(WidgetEditorProxies, FontSizesAreBroughtIntoTheEditorRange) {
    auto widget = TestTextWidget::make();
    const WidgetFormatProxy proxy({widget});
    auto& source = *(*proxy.decorationSources())[0];
    int announced = 0;
    QObject::connect(&source, &WidgetTextFormatSource::textFormatChanged, [&] { ++announced; });
    // Pairs of the size set and the size kept: 2 is raised to 5, 500 is lowered to 400, and 27.5
    // passes with its fraction.
    for (const auto& [set, stored] : {std::pair(2.0, 5.0), {500.0, 400.0}, {27.5, 27.5}}) {
        source.setFontSize({set});
        EXPECT_EQ(widget->textFormat()->fontSize().rawValue, stored);
    }
    source.setBold(true);
    EXPECT_TRUE(widget->textFormat()->bold());
    // Three sizes and one bold change make four signals; a value brought into range still
    // announces once.
    EXPECT_EQ(announced, 4);
}

TEST(WidgetEditorProxies, GeneralProxyConnectionKindAndTitle) {
    const WidgetSelection same{TestTextWidget::make(), TestTextWidget::make()};
    const WidgetGeneralProxy general(same);
    ASSERT_TRUE(general.connectionSources());
    EXPECT_EQ(general.connectionSources()->size(), 2u);
    EXPECT_EQ(general.connectionKind(), *connectionKind(testKind));
    EXPECT_EQ(general.kindTitle(), title(testKind).resolved());
    EXPECT_TRUE(general.allHaveConnection());
    EXPECT_EQ(general.commonSources().size(), 2u);

    // A dateTime widget has no connection kind, so the mixed selection loses both its sources and
    // its common kind.
    const WidgetGeneralProxy withDate({TestTextWidget::make(), partless(WidgetKind::dateTime)});
    EXPECT_FALSE(withDate.connectionSources());
    EXPECT_FALSE(withDate.connectionKind());
    EXPECT_FALSE(withDate.allHaveConnection());
    EXPECT_EQ(withDate.kindTitle(), QStringLiteral("Mixed"));

    const WidgetGeneralProxy empty({});
    EXPECT_FALSE(empty.connectionSources());
    // True of an empty selection, although connectionSources gives nothing for it; the two answers
    // can't stand in for each other.
    EXPECT_TRUE(empty.allHaveConnection());
    EXPECT_EQ(empty.kindTitle(), QStringLiteral("Mixed"));
}

// Keeps the widgets under their own type for the checks and passes the same objects to the
// composition as plain widgets, so both see one state. The composition gets no document.
struct Selection {
    std::vector<std::shared_ptr<TestTextWidget>> widgets;
    std::unique_ptr<Composition> composition;
    explicit Selection(std::vector<std::pair<QPointF, QSizeF>> boxes, QSizeF size = {1920, 1080}) {
        std::vector<std::shared_ptr<Widget>> all;
        for (const auto& [l, s] : boxes) {
            widgets.push_back(TestTextWidget::make(false, l, s));
            all.push_back(widgets.back());
        }
        composition = std::make_unique<Composition>(nullptr, size, all, std::set<std::int64_t>{}, std::set<Resolution>{});
    }
    // Builds a new proxy on each call, so what one call changes can reach the next only through
    // the widgets.
    WidgetPlacementProxy proxy() const { return WidgetPlacementProxy({widgets.begin(), widgets.end()}); }
};

TEST(WidgetPlacementProxy, StepsRespectTheCompositionEdges) {
    Selection one({{{1700, 0}, {200, 100}}});
    EXPECT_TRUE(one.proxy().canMoveX(-1));
    // The right edge is at 1700 + 200 = 1900 in a width of 1920, so 20 is the largest step to the
    // right.
    EXPECT_FALSE(one.proxy().canMoveX(21));
    EXPECT_TRUE(one.proxy().canMoveX(20));
    Selection atEdge({{{1720, 0}, {200, 100}}, {{100, 0}, {200, 100}}});
    // One widget with room is enough for the step to be offered. The first is already at 1920 -
    // 200 = 1720 and stays there, while the second moves from 100 to 101.
    EXPECT_TRUE(atEdge.proxy().canMoveX(1));
    atEdge.proxy().moveX(1);
    EXPECT_EQ(atEdge.widgets[0]->placement().location().x(), 1720);
    EXPECT_EQ(atEdge.widgets[1]->placement().location().x(), 101);
    EXPECT_FALSE(atEdge.proxy().canMoveY(-1));
}

TEST(WidgetPlacementProxy, SizeStepsWithAndWithoutTheAspectRatio) {
    Selection s({{{0, 0}, {100, 50}}});
    EXPECT_TRUE(s.proxy().canChangeWidth(1, true));
    s.proxy().changeWidth(1, true);
    // The ratio is 2 to 1, so a width of 101 gives a height of 50.5, kept unrounded.
    EXPECT_EQ(s.widgets[0]->placement().size(), QSizeF(101, 50.5));
    Selection tiny({{{0, 0}, {10, 10}}});
    // 10 is the smallest side, so there is no step down from it.
    EXPECT_FALSE(tiny.proxy().canChangeHeight(-1, false));
    // A composition under 10 px allows no size at all; nothing is resized.
    Selection cramped({{{0, 0}, {10, 10}}}, QSizeF(8, 8));
    EXPECT_FALSE(cramped.proxy().canChangeWidth(1, false));
    cramped.proxy().changeWidth(1, false);
    EXPECT_EQ(cramped.widgets[0]->placement().size(), QSizeF(10, 10));
}

TEST(WidgetPlacementProxy, TypedValues) {
    Selection s({{{100, 100}, {100, 50}}});
    // A leading sign or operator works on the current value: 100 + 50 is 150, and "*3" then makes
    // 450.
    EXPECT_TRUE(s.proxy().setX(QStringLiteral("+50")));
    EXPECT_EQ(s.widgets[0]->placement().location().x(), 150);
    EXPECT_TRUE(s.proxy().setX(QStringLiteral("*3")));
    EXPECT_EQ(s.widgets[0]->placement().location().x(), 450);
    EXPECT_TRUE(s.proxy().setX(QStringLiteral("5000")));
    // A plain number is the new position, held to 1920 - 100 = 1820.
    EXPECT_EQ(s.widgets[0]->placement().location().x(), 1820);
    EXPECT_TRUE(s.proxy().setX(QStringLiteral("-5000")));
    EXPECT_EQ(s.widgets[0]->placement().location().x(), 0);
    // Input that is no finite number is refused and leaves y at 100, unlike a number out of range,
    // which is brought into it.
    EXPECT_FALSE(s.proxy().setY(QStringLiteral("abc")));
    EXPECT_FALSE(s.proxy().setY(QStringLiteral("inf")));
    EXPECT_EQ(s.widgets[0]->placement().location().y(), 100);
    EXPECT_TRUE(s.proxy().setWidth(QStringLiteral("5"), false));
    EXPECT_EQ(s.widgets[0]->placement().size().width(), 10);
    EXPECT_TRUE(s.proxy().setWidth(QStringLiteral("40"), true));
    // The step before left the box at 10 by 50, so with the ratio kept a width of 40 gives a
    // height of 200.
    EXPECT_EQ(s.widgets[0]->placement().size(), QSizeF(40, 200));
    EXPECT_FALSE(s.proxy().setHeight(QStringLiteral("1"), true)); // the width would fall below 10
}

} // namespace
