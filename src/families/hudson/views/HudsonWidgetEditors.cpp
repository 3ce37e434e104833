/*
 * Registers the cue and elapsed editors for their widget classes through two constants constructed
 * during static initialization.
 */
#include "families/hudson/views/HudsonWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<HudsonCueWidgetEditor, HudsonCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<HudsonElapsedWidgetEditor, HudsonElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
