#pragma once

#include "families/prg/widgets/PRGCueWidget.h"
#include "families/prg/widgets/PRGElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected PRG cue widgets: style, custom style and
// custom label. Main thread.
class PRGCueWidgetEditor : public DescribedWidgetEditor<PRGCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

// The editor of the selected PRG elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label
// and previous. Main thread.
class PRGElapsedWidgetEditor : public DescribedWidgetEditor<PRGElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
};

} // namespace kestrin
