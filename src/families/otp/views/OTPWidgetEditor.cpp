#include "families/otp/views/OTPWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<OTPWidgetEditor, OTPWidget> editor;
} // namespace

} // namespace kestrin
