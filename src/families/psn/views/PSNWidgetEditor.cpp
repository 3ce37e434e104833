#include "families/psn/views/PSNWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<PSNWidgetEditor, PSNWidget> editor;
} // namespace

} // namespace kestrin
