#include "families/etcresponse/views/ETCResponseWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<ETCResponseShowControlWidgetEditor, ETCResponseShowControlWidget> showControl;
const WidgetEditors::EditorRegistration<ETCResponseTimecodeWidgetEditor, ETCResponseTimecodeWidget> timecode;
} // namespace

} // namespace kestrin
