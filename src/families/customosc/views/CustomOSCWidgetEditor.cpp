#include "families/customosc/views/CustomOSCWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<CustomOSCWidgetEditor, CustomOSCWidget> editor;
} // namespace

} // namespace kestrin
