#include "families/midi/views/MIDIWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<MIDIShowControlWidgetEditor, MIDIShowControlWidget> showControl;
const WidgetEditors::EditorRegistration<MIDITimecodeWidgetEditor, MIDITimecodeWidget> timecode;
} // namespace

} // namespace kestrin
