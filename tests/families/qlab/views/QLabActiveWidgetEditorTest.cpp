// The QLab active-cues editor over the real settings document and a live
// composition model, reached through the widgets page's registration: a
// widget added as the add-widget menu adds it gets this editor, showing
// writes nothing, a mixed switch is marked and one click sets every widget.
#include "views/widgets/WidgetEditorFixture.h"

#include "families/qlab/views/QLabActiveWidgetEditor.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QTest>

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
    EXPECT_TRUE(device.needsSave());
}

TEST_F(QLabActiveWidgetEditorTest, StoredFormReadsBackAndKeepsTheRowsInRange) {
    auto widget = added<QLabActiveWidget>(1).at(0);
    widget->setMaxCues(40);
    EXPECT_EQ(widget->maxCues(), 10);
    widget->setSortOrder(QLabActiveOrder::recentFirst);
    widget->setEvenRowColor(StoredColor{0.25, 0.5, 0.75, 1});
    auto object = widget->encode();
    const auto back = QLabActiveWidget::decode(object, {}, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), widget->values());
    object["maxCues"] = 0;
    EXPECT_EQ(QLabActiveWidget::decode(object, {}, std::nullopt)->maxCues(), 1);
    object.erase("showTiming");
    EXPECT_ANY_THROW(QLabActiveWidget::decode(object, {}, std::nullopt));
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
