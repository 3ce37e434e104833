#include "families/sacn/views/SACNWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<SACNWidgetEditor, SACNWidget> editor;
} // namespace

} // namespace kestrin
