#include "families/emtech/views/EmtechWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<EmtechCueWidgetEditor, EmtechCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EmtechElapsedWidgetEditor, EmtechElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<EmtechIOWidgetEditor, EmtechIOWidget> ioEditor;
} // namespace

} // namespace kestrin
