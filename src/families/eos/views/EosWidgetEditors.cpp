/*
 * Static objects, built as the program loads, register an editor class for each of the two Eos
 * widget types.
 */
#include "families/eos/views/EosWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<EosCueWidgetEditor, EosCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EosElapsedWidgetEditor, EosElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
