// The OTP widget editor, reached through the widgets page, on the cases
// every tracked-point editor shares.
#include "families/otp/views/OTPWidgetEditor.h"

#include "views/widgets/AutoPointWidgetEditorCases.h"

namespace kestrin::test {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(OTPWidgetEditor, AutoPointWidgetEditorTest, ::testing::Types<OTPWidgetEditor>);

} // namespace
} // namespace kestrin::test
