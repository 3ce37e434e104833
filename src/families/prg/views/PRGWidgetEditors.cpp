#include "families/prg/views/PRGWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<PRGCueWidgetEditor, PRGCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<PRGElapsedWidgetEditor, PRGElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
