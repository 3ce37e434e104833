// The PRG cue and elapsed editors, reached through the widgets page's
// registration over the real settings document: the shared cases of the
// plain cue and elapsed editors, and the PRG style rows' own wording.
#include "views/widgets/CueElapsedEditorCases.h"

#include "families/prg/views/PRGWidgetEditors.h"

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

using PRGEditors = CueElapsedEditors<PRGCueWidget, PRGCueWidgetEditor, PRGElapsedWidget, PRGElapsedWidgetEditor>;
INSTANTIATE_TYPED_TEST_SUITE_P(PRG, CueElapsedEditorTest, ::testing::Types<PRGEditors>);

class PRGWidgetEditorsTest : public WidgetEditorFixture {};

TEST_F(PRGWidgetEditorsTest, TheQStyleRunsIntoTheNumberAndTheHoldToRunStyleNamesItsState) {
    const auto widgets = added<PRGCueWidget>(1);
    settle();
    auto* editor = open<PRGCueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    EXPECT_EQ(picker->itemText(1), localized("WIDGET_PRG_COMPONENT_FULL_Q_TITLE") +
                                       localized("WIDGET_PRG_COMPONENT_FULL_CUE_NUMBER"));
    EXPECT_EQ(picker->itemText(4), localized("WIDGET_PRG_COMPONENT_FULL_HTR_TITLE") + ": " +
                                       localized("WIDGET_PRG_COMPONENT_FULL_HTR"));
}

} // namespace
} // namespace kestrin::test
