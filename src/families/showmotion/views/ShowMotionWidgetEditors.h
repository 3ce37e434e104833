#pragma once

#include "families/showmotion/widgets/ShowMotionCueWidget.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected ShowMotion cue widgets: style, custom style and
// custom label. Main thread.
class ShowMotionCueWidgetEditor : public DescribedWidgetEditor<ShowMotionCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

// The editor of the selected ShowMotion elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label
// and previous. Main thread.
class ShowMotionElapsedWidgetEditor : public DescribedWidgetEditor<ShowMotionElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
};

} // namespace kestrin
