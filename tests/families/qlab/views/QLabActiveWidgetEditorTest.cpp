// The QLab active-cues editor over the real settings document and a live
// composition model, reached through the widgets page's registration: a
// widget added as the add-widget menu adds it gets this editor, showing
// writes nothing, a mixed switch is marked and one click sets every widget.
#include "views/widgets/WidgetEditorFixture.h"

#include "families/qlab/views/QLabActiveWidgetEditor.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"
#include "views/widgets/common/WidgetConfigurationSection.h"
#include "views/widgets/common/WidgetKindColorSection.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class QLabActiveWidgetEditorTest : public test::WidgetEditorFixture {};

TEST_F(QLabActiveWidgetEditorTest, SwitchesEditEverySelectedWidgetAndShowingWritesNothing) {
    auto widgets = added<QLabActiveWidget>(2);
    ASSERT_EQ(widgets.size(), 2u);
    widgets[1]->setShowTypeIcon(true);
    settle();
    auto* editor = open<QLabActiveWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("qLabTextColorWell")));
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("qLabOddRowColorWell")));
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("qLabMaxCuesStepper")));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
    EXPECT_EQ(widgets[0]->showTypeIcon(), false);

    auto* typeIcon = editor->findChild<MixedSwitch*>(QStringLiteral("qLabShowTypeIconToggle"));
    ASSERT_TRUE(typeIcon);
    EXPECT_TRUE(typeIcon->isMixed());
    QTest::mouseClick(typeIcon, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(widgets[0]->showTypeIcon(), widgets[1]->showTypeIcon());
    EXPECT_FALSE(typeIcon->isMixed());
    // Other values stay as they were.
    EXPECT_TRUE(widgets[0]->showStateIcon());
    EXPECT_EQ(widgets[0]->maxCues(), 10);
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }));
}

TEST_F(QLabActiveWidgetEditorTest, TheRowsStandInTheirOrderUnderTheirKeys) {
    auto widgets = added<QLabActiveWidget>(1);
    settle();
    auto* editor = open<QLabActiveWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    std::vector<QString> family;
    for (auto* row : editor->configuration()->familyRows()) family.push_back(row->label()->text());
    std::vector<QString> expected;
    for (const char* key : {"WIDGET_QLAB_CUE_ICON_LABEL", "WIDGET_QLAB_CUE_CONTINUE_MODE_ICON_LABEL",
                            "WIDGET_QLAB_CUE_STATE_ICON_LABEL", "WIDGET_QLAB_CUE_TIMING_LABEL",
                            "WIDGET_QLAB_CUE_PROGRESS_LABEL", "WIDGET_QLAB_CUE_TOP_LEVEL_LABEL",
                            "WIDGET_QLAB_MAX_CUES_LABEL", "WIDGET_QLAB_CUE_SORT_LABEL"})
        expected.push_back(localized(key));
    EXPECT_EQ(family, expected);
    std::vector<QString> colours;
    for (auto* row : editor->colorSection()->rows()) colours.push_back(row->label()->text());
    EXPECT_EQ(colours, (std::vector<QString>{localized("WIDGET_TEXT_COLOR_LABEL"), localized("WIDGET_QLAB_ICON_COLOR_LABEL"),
                                             localized("WIDGET_QLAB_ODD_BACKGROUND_COLOR_LABEL"),
                                             localized("WIDGET_QLAB_EVEN_BACKGROUND_COLOR_LABEL")}));
    // Every key has a text of its own.
    for (const auto& text : family) EXPECT_FALSE(text.startsWith(QStringLiteral("WIDGET_"))) << text.toStdString();
    for (const auto& text : colours) EXPECT_FALSE(text.startsWith(QStringLiteral("WIDGET_"))) << text.toStdString();
}

TEST_F(QLabActiveWidgetEditorTest, StoredFormReadsBackAndKeepsTheRowsInRange) {
    auto widget = added<QLabActiveWidget>(1).at(0);
    widget->setMaxCues(40);
    EXPECT_EQ(widget->maxCues(), 10);
    widget->setSortOrder(QLabActiveOrder::recentFirst);
    widget->setEvenRowColor(StoredColor{0.25, 0.5, 0.75, 1});
    widget->setRowTextColor(StoredColor{1, 0.5, 0, 1});
    widget->setShowRootCuesOnly(true);
    auto object = widget->encode();
    // No alignment and no text background: the four colours sit between the custom style and the style.
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    const std::vector<std::string> expected{
        "id", "name", "enabled", "location", "size", "fontSizeValue", "textFont", "textBold", "textItalic",
        "textUnderline", "connectionId", "styleCustomStyleComponents", "textColor", "iconColor", "oddRowColor",
        "evenRowColor", "style", "customLabel", "showTypeIcon", "showContinueModeIcon", "showStateIcon", "showTiming",
        "showProgress", "showRootCuesOnly", "sortOrder", "maxCues"};
    EXPECT_EQ(keys, expected);
    const auto back = QLabActiveWidget::decode(object, {}, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), widget->values());
    EXPECT_EQ(back->rowTextColor(), (StoredColor{1, 0.5, 0, 1}));
    EXPECT_FALSE(back->alignable());
    EXPECT_FALSE(back->textColor());
    object["maxCues"] = 0;
    EXPECT_EQ(QLabActiveWidget::decode(object, {}, std::nullopt)->maxCues(), 1);
    // The two later keys may be absent: ten rows, every cue listed.
    auto older = object;
    older.erase("maxCues");
    older.erase("showRootCuesOnly");
    const auto fromOlder = QLabActiveWidget::decode(older, {}, std::nullopt);
    EXPECT_EQ(fromOlder->maxCues(), 10);
    EXPECT_FALSE(fromOlder->showRootCuesOnly());
    // The older grid form: the list is as wide as a row of its text size and
    // as high as its rows, at 1080p's scale of 1.5, placed at the top right.
    auto grid = object;
    grid["maxCues"] = 4;
    grid["size"] = 300;
    grid["row"] = 0;
    grid["column"] = 250;
    const auto placed = QLabActiveWidget::decode(grid, {}, ResolutionPreset::hd1080p);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->placement().size(), QSizeF(420, 288));
    EXPECT_EQ(placed->placement().location(), QPointF(1485, 15));
    grid["size"] = 250;
    EXPECT_ANY_THROW(QLabActiveWidget::decode(grid, {}, ResolutionPreset::hd1080p));
    object.erase("showTiming");
    EXPECT_ANY_THROW(QLabActiveWidget::decode(object, {}, std::nullopt));
}

// The older grid form across presets: the list's size comes from the older
// text size and the row count, its place from row and column, clamped into
// the frame.
TEST_F(QLabActiveWidgetEditorTest, TheOlderGridPlacesTheListByPresetRowAndColumn) {
    const auto object = added<QLabActiveWidget>(1).at(0)->encode();
    using P = ResolutionPreset;
    struct Case {
        const char* name;
        P preset;
        std::int64_t row, column, legacySize, maxCues;
        QPointF stored;
        QSizeF size;
        QPointF location;
    };
    const Case cases[] = {
        {"centred at the bottom", P::hd1080p, 201, 150, 300, 4, {0, 0}, {420, 288}, {750, 777}},
        {"portrait 4K top right", P::hd4kPortrait, 0, 250, 500, 10, {0, 0}, {1260, 1980}, {870, 30}},
        {"stored place, clamped", P::hd720p, 9999, 0, 500, 10, {0, 500}, {420, 660}, {10, 60}},
        {"column past the grid", P::hd720p, 0, 300, 50, 1, {0, 0}, {160, 22}, {0, 10}},
        {"negative column", P::hd720p, 1, -1, 100, 2, {0, 0}, {205, 64}, {0, 46}},
        {"row off the grid", P::hd720p, 2, 0, 200, 3, {0, 0}, {265, 120}, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = object;
        grid["row"] = c.row;
        grid["column"] = c.column;
        grid["size"] = c.legacySize;
        grid["maxCues"] = c.maxCues;
        grid["location"] = nlohmann::ordered_json::array({c.stored.x(), c.stored.y()});
        const auto placed = QLabActiveWidget::decode(grid, {}, c.preset);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->placement().size(), c.size);
        EXPECT_EQ(placed->placement().location(), c.location);
    }
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// Every QLab kind the add-widget menu offers is made by the composition and
// opens its own editor, whose rows edit the widget.
class QLabWidgetKindsEditorTest : public test::WidgetEditorFixture {};

void collectKinds(const std::vector<AddWidgetMenuItem>& items, std::set<WidgetKind>& kinds) {
    for (const auto& item : items) {
        if (item.kind) kinds.insert(*item.kind);
        collectKinds(item.items, kinds);
    }
}

TEST_F(QLabWidgetKindsEditorTest, EveryQLabKindIsAddedAndEditedInTheInspector) {
    std::set<WidgetKind> offered;
    collectKinds(AddWidgetMenuItem::makeMenu(), offered);
    for (const auto kind : {WidgetKind::qLabActive, WidgetKind::qLabLatest, WidgetKind::qLabPlayhead})
        EXPECT_TRUE(offered.count(kind)) << static_cast<int>(kind);
    auto latest = added<QLabLatestWidget>(1).at(0);
    auto playhead = added<QLabPlayheadWidget>(1).at(0);
    auto active = added<QLabActiveWidget>(1).at(0);
    settle();
    EXPECT_TRUE(open<QLabActiveWidgetEditor>({active}));
    auto* latestEditor = open<QLabLatestWidgetEditor>({latest});
    ASSERT_TRUE(latestEditor);
    EXPECT_TRUE(latestEditor->findChild<QWidget*>(QStringLiteral("qLabCueTypePicker")));
    auto* playheadEditor = open<QLabPlayheadWidgetEditor>({playhead});
    ASSERT_TRUE(playheadEditor);
    auto* previous = playheadEditor->findChild<MixedSwitch*>(QStringLiteral("qLabPreviousToggle"));
    ASSERT_TRUE(previous);
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
    QTest::mouseClick(previous, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(playhead->previous());
}

} // namespace
} // namespace kestrin
