#include "families/disguise/views/DisguiseWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<DisguiseWidgetEditor, DisguiseWidget> editor;
} // namespace

} // namespace kestrin
