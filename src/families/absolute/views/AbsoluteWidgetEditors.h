#pragma once

#include "families/absolute/widgets/AbsoluteCueWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected Absolute cue widgets: style, custom style,
// custom label and playbacks. Main thread.
class AbsoluteCueWidgetEditor : public DescribedWidgetEditor<AbsoluteCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiTextFieldRow* playbacksRow() const { return fieldRowAs<MultiTextFieldRow>("playbacks"); }
};

// The editor of the selected Absolute elapsed widgets: style (its rows in
// the first widget's elapsed or previous wording), custom style, custom
// label, previous and playbacks. Main thread.
class AbsoluteElapsedWidgetEditor : public DescribedWidgetEditor<AbsoluteElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiTextFieldRow* playbacksRow() const { return fieldRowAs<MultiTextFieldRow>("playbacks"); }
};

// The editor of the selected Absolute I/O widgets: style, custom style,
// custom label and the watched variable names. Main thread.
class AbsoluteIOWidgetEditor : public DescribedWidgetEditor<AbsoluteIOWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiTextFieldRow* variableNamesRow() const { return fieldRowAs<MultiTextFieldRow>("ioVariableNames"); }
};

} // namespace kestrin
