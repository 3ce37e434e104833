/*
 * Registers the three Absolute widget editors, each paired with its widget class by template
 * arguments, while the program's static objects are constructed.
 */
#include "families/absolute/views/AbsoluteWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<AbsoluteCueWidgetEditor, AbsoluteCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<AbsoluteElapsedWidgetEditor, AbsoluteElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<AbsoluteIOWidgetEditor, AbsoluteIOWidget> ioEditor;
} // namespace

} // namespace kestrin
