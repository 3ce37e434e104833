#pragma once

#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected Emtech cue widgets: style, custom style, custom
// label, the players choice and the player (only while every widget follows
// one player). Main thread.
class EmtechCueWidgetEditor : public DescribedWidgetEditor<EmtechCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* playersRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiNumberFieldRow* playerRow() const { return fieldRowAs<MultiNumberFieldRow>("playback"); }
};

// The editor of the selected Emtech elapsed widgets: style (in the first
// widget's elapsed or previous wording), custom style, custom label,
// previous, the players choice and the player. Main thread.
class EmtechElapsedWidgetEditor : public DescribedWidgetEditor<EmtechElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* playersRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiNumberFieldRow* playerRow() const { return fieldRowAs<MultiNumberFieldRow>("playback"); }
};

// The editor of the selected Emtech input/output widgets: style, custom
// style, custom label and the axis names as typed. Main thread.
class EmtechIOWidgetEditor : public DescribedWidgetEditor<EmtechIOWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiTextFieldRow* axisNamesRow() const { return fieldRowAs<MultiTextFieldRow>("ioVariableNames"); }
};

} // namespace kestrin
