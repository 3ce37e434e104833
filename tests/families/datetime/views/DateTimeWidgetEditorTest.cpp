// The date/time widget editor: the style picker and the custom style only.
#include "views/widgets/WidgetEditorFixture.h"

#include "families/datetime/views/DateTimeWidgetEditor.h"
#include "views/forms/FormLabeledMultiTextView.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace date_time_widget_editor_test {
namespace {

using Style = DateTimeWidget::Style;

// Takes added(), settle(), open() and choose() from the shared fixture and adds nothing of its
// own.
class DateTimeWidgetEditorTest : public test::WidgetEditorFixture {};

TEST_F(DateTimeWidgetEditorTest, TheCustomStyleShowsOnlyWhileEveryWidgetHasIt) {
    auto widgets = added<DateTimeWidget>(2);
    // One preset and one custom style make the selection mixed. That is enough to keep the custom
    // style view from being made.
    widgets[0]->setStyle(Style::ddmmyy_hhmmssff24);
    widgets[1]->setStyle(Style::custom);
    settle();
    auto* editor = open<DateTimeWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->stylePicker()->showsMixed());
    EXPECT_EQ(editor->customStyleView(), nullptr);
    EXPECT_EQ(editor->customLabelRow(), nullptr);
    EXPECT_EQ(editor->stylePicker()->count(), 9);
    EXPECT_EQ(editor->stylePicker()->itemText(0), DateTimeWidget::subtitle(Style::ddmmyy_hhmmssff24));

    // Entry 8 is the last of the nine and stands for the custom style. Choosing it writes to both
    // widgets, the one that already had it included.
    choose(editor->stylePicker(), 8);
    for (const auto& widget : widgets) EXPECT_EQ(widget->style(), Style::custom);
    // Pending events are run before the view is looked for, so the test does not rely on it
    // appearing within the choice itself.
    QCoreApplication::processEvents();
    EXPECT_NE(editor->customStyleView(), nullptr);
    // Going back to a preset must also renew the subtitle shown in the widget list.
    choose(editor->stylePicker(), 1);
    EXPECT_EQ(widgets[1]->style(), Style::ddmmyyyy_hhmmssff24);
    EXPECT_EQ(widgets[1]->common().listSubtitle(), DateTimeWidget::subtitle(Style::ddmmyyyy_hhmmssff24));
}

} // namespace
} // namespace date_time_widget_editor_test
} // namespace kestrin
