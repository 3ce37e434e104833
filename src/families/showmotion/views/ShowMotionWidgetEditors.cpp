/*
 * Registers the two ShowMotion widget editors, each paired with its widget class, through
 * constants built during static initialisation.
 */
#include "families/showmotion/views/ShowMotionWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<ShowMotionCueWidgetEditor, ShowMotionCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<ShowMotionElapsedWidgetEditor, ShowMotionElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
