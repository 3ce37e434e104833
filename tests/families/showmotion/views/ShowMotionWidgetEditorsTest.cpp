// The ShowMotion cue and elapsed editors, reached through the widgets
// page's registration over the real settings document: the shared cases of
// the plain cue and elapsed editors, and the nine ShowMotion cue styles with
// the state before the label.
#include "views/widgets/CueElapsedEditorCases.h"

#include "families/showmotion/views/ShowMotionWidgetEditors.h"

#include <gtest/gtest.h>

namespace kestrin::test {
namespace show_motion_widget_editors_test {
namespace {

using ShowMotionEditors = CueElapsedEditors<ShowMotionCueWidget, ShowMotionCueWidgetEditor,
                                                  ShowMotionElapsedWidget, ShowMotionElapsedWidgetEditor>;
INSTANTIATE_TYPED_TEST_SUITE_P(ShowMotion, CueElapsedEditorTest, ::testing::Types<ShowMotionEditors>);

class ShowMotionWidgetEditorsTest : public WidgetEditorFixture {};

TEST_F(ShowMotionWidgetEditorsTest, NineStylesCustomLastTheStateBeforeTheLabel) {
    const auto widgets = added<ShowMotionCueWidget>(1);
    settle();
    auto* editor = open<ShowMotionCueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    EXPECT_EQ(picker->count(), 9);
    EXPECT_EQ(picker->itemText(8), localized("WIDGET_COMMON_STYLE_CUSTOM"));
    EXPECT_EQ(picker->itemText(5), localized("WIDGET_SHOW_MOTION_COMPONENT_FULL_Q_TITLE") +
                                       localized("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_NUMBER") + " " +
                                       localized("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_STATE") + " " +
                                       localized("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_LABEL"));
}

} // namespace
} // namespace show_motion_widget_editors_test
} // namespace kestrin::test
