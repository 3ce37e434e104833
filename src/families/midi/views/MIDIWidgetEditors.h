#pragma once

#include "families/midi/widgets/MIDIShowControlWidget.h"
#include "families/midi/widgets/MIDITimecodeWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected MIDI Show Control widgets: the custom style
// (always), custom label, display format and context labels. Main thread.
class MIDIShowControlWidgetEditor : public DescribedWidgetEditor<MIDIShowControlWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* dataFormatRow() const { return fieldRowAs<MultiChoiceFieldRow>("dataFormat"); }
    MultiToggleFieldRow* contextLabelsRow() const { return fieldRowAs<MultiToggleFieldRow>("contextLabels"); }
};

// The editor of the selected MIDI timecode widgets: style, custom style
// (only while every widget is custom) and custom label. Main thread.
class MIDITimecodeWidgetEditor : public DescribedWidgetEditor<MIDITimecodeWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

} // namespace kestrin
