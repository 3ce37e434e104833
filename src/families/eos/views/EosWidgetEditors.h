#pragma once

#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected Eos cue widgets: style, custom style, custom
// label and cue list. A widget keeps a list outside 1 to 999 until a valid
// one is entered. Main thread.
class EosCueWidgetEditor : public DescribedWidgetEditor<EosCueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiNumberFieldRow* cueListRow() const { return fieldRowAs<MultiNumberFieldRow>("cueList"); }
};

// The editor of the selected Eos elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous and cue list. Main thread.
class EosElapsedWidgetEditor : public DescribedWidgetEditor<EosElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiNumberFieldRow* cueListRow() const { return fieldRowAs<MultiNumberFieldRow>("cueList"); }
};

} // namespace kestrin
