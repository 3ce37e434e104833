// The LTC editor: its style rows carry the freewheel mark between the title
// and the hours, and a chosen row sets every selected widget.
#include "families/ltc/views/LTCWidgetEditor.h"

#include "views/forms/FormRow.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <QLabel>

namespace kestrin {
namespace ltc_widget_editor_test {
namespace {

using LTCWidgetEditorTest = test::WidgetEditorFixture;

TEST_F(LTCWidgetEditorTest, TheStyleRowsCarryTheFreewheelMark) {
    auto widgets = added<LTCWidget>(2);
    widgets[1]->setStyle(TimecodeWidgetStyle::ltc_hhmmssFFfr);
    settle();
    auto* editor = open<LTCWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    ASSERT_EQ(picker->count(), 9);
    const QString mark = localized("COMMON_TIMECODE_COMPONENT_BRIEF_FREEWHEEL") +
                         localized("COMMON_TIMECODE_COMPONENT_BRIEF_HH");
    for (int row = 0; row < 8; ++row) EXPECT_TRUE(picker->itemText(row).contains(mark)) << row;
    EXPECT_EQ(picker->itemText(8), localized("WIDGET_COMMON_STYLE_CUSTOM"));
    EXPECT_FALSE(editor->customStyleView());
    EXPECT_EQ(editor->styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL") + mixedMark());
    choose(picker, 4);
    for (const auto& widget : widgets) EXPECT_EQ(widget->style(), TimecodeWidgetStyle::tc_hhmmssFFfr);
    EXPECT_TRUE(
        test::spinUntil([&] { return editor->styleRow()->label()->text() == localized("WIDGET_COMMON_STYLE_LABEL"); }));
}

} // namespace
} // namespace ltc_widget_editor_test
} // namespace kestrin
