/*
 * Registers each editor with the widget class it edits, during static initialization; the editors
 * themselves are header-only.
 */
#include "families/ma2/views/MA2WidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<MA2CueWidgetEditor, MA2CueWidget> cueEditor;
const WidgetEditors::EditorRegistration<MA2ElapsedWidgetEditor, MA2ElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
