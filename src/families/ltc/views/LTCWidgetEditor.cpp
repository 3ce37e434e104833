/*
 * Registers the LTC widget editor for LTC widgets during static initialisation.
 */
#include "families/ltc/views/LTCWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<LTCWidgetEditor, LTCWidget> editor;
} // namespace

} // namespace kestrin
