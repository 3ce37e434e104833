// The PSN widget editor, reached through the widgets page, on the cases
// every tracked-point editor shares.
#include "families/psn/views/PSNWidgetEditor.h"

#include "views/widgets/AutoPointWidgetEditorCases.h"

namespace kestrin::test {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(PSNWidgetEditor, AutoPointWidgetEditorTest, ::testing::Types<PSNWidgetEditor>);

} // namespace
} // namespace kestrin::test
