#pragma once

#include "families/hudson/widgets/HudsonCueWidget.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected Hudson cue widgets: style, custom style, custom
// label, playbacks and playback (only while every widget follows a single
// playback; hidden, the widgets keep their text). Main thread.
class HudsonCueWidgetEditor : public DescribedWidgetEditor<HudsonCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }
};

// The editor of the selected Hudson elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous, playbacks and playback. Main thread.
class HudsonElapsedWidgetEditor : public DescribedWidgetEditor<HudsonElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }
};

} // namespace kestrin
