// The show name and number widget editor: its two styles and nothing else.
#include "views/widgets/WidgetEditorFixture.h"

#include "views/forms/FormLabeledMultiTextView.h"
#include "views/widgets/showinfo/ShowInfoWidgetEditor.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

class ShowInfoWidgetEditorTest : public test::WidgetEditorFixture {};

TEST_F(ShowInfoWidgetEditorTest, PicksTheNameOrTheNameAndNumber) {
    auto widgets = added<ShowInfoWidget>(1);
    settle();
    auto* editor = open<ShowInfoWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->stylePicker()->count(), 2);
    EXPECT_EQ(editor->stylePicker()->currentIndex(), 0);
    EXPECT_EQ(editor->customStyleView(), nullptr);
    EXPECT_EQ(editor->customLabelRow(), nullptr);
    EXPECT_FALSE(device.needsSave());
    choose(editor->stylePicker(), 1);
    EXPECT_EQ(widgets[0]->style(), ShowInfoWidget::Style::nameNumber);
}

} // namespace
} // namespace kestrin
