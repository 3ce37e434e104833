// The PRG cue and elapsed editors, reached through the widgets page's
// registration over the real settings document: the cue editor has the
// pattern's three rows, its style rows read as the subtitles; the elapsed
// editor's previous row swaps the wording and the custom titles of every
// selected widget.
#include "views/widgets/WidgetEditorFixture.h"

#include "families/prg/views/PRGWidgetEditors.h"
#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/widgets/common/WidgetCustomStyleView.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class PRGWidgetEditorsTest : public test::WidgetEditorFixture {};

TEST_F(PRGWidgetEditorsTest, TheCueEditorOffersEveryStyleAsItsSubtitleWithoutWriting) {
    const auto widgets = added<PRGCueWidget>(2);
    widgets[1]->setStyle(PRGCueWidget::Style::custom);
    settle();
    auto* editor = open<PRGCueWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const auto& styles = PRGCueWidget::allStyles();
    ASSERT_EQ(picker->count(), int(styles.size()));
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(picker->itemText(int(i)), PRGCueWidget::subtitle(styles[i])) << i;
    EXPECT_EQ(picker->itemText(1), localized("WIDGET_PRG_COMPONENT_FULL_Q_TITLE") +
                                       localized("WIDGET_PRG_COMPONENT_FULL_CUE_NUMBER"));
    EXPECT_EQ(picker->itemText(4), localized("WIDGET_PRG_COMPONENT_FULL_HTR_TITLE") + ": " +
                                       localized("WIDGET_PRG_COMPONENT_FULL_HTR"));
    ASSERT_TRUE(editor->customLabelRow());
    EXPECT_EQ(editor->customStyleView(), nullptr) << "one widget is not custom";
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    choose(picker, int(styles.size()) - 1);
    EXPECT_EQ(widgets[0]->style(), PRGCueWidget::Style::custom);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() && editor->customStyleView()->isVisible(); }));
    commitTyped(editor->customLabelRow()->field()->lineEdit(), QStringLiteral("Deck"));
    EXPECT_EQ(widgets[0]->customLabel(), QStringLiteral("Deck"));
    EXPECT_EQ(widgets[1]->customLabel(), QStringLiteral("Deck"));
}

TEST_F(PRGWidgetEditorsTest, ThePreviousRowSwapsTheWordingAndTheCustomTitlesOfEveryWidget) {
    auto widgets = added<PRGElapsedWidget>(2);
    widgets[1]->setPrevious(true);
    settle();
    auto* editor = open<PRGElapsedWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const QString elapsed = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    ASSERT_EQ(picker->count(), 4);
    // The first widget decides the wording.
    EXPECT_EQ(picker->itemText(0), elapsed + ": " + localized("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"));
    EXPECT_EQ(picker->itemText(3), localized("WIDGET_COMMON_STYLE_CUSTOM"));
    ASSERT_TRUE(editor->previousRow());
    EXPECT_TRUE(editor->previousRow()->label()->text().endsWith(mixedMark()));

    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(widgets[0]->previous());
    EXPECT_TRUE(widgets[1]->previous());
    EXPECT_TRUE(test::spinUntil([&] { return picker->itemText(0).startsWith(previous + ": "); }));
    EXPECT_EQ(widgets[0]->encode().at("styleCustomStyleComponents").front(), 51);
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(widgets[1]->previous());
    EXPECT_EQ(widgets[1]->encode().at("styleCustomStyleComponents").front(), 1);
}

} // namespace
} // namespace kestrin
