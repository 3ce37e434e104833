#pragma once

#include "families/ma2/widgets/MA2CueWidget.h"
#include "families/ma2/widgets/MA2ElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected grandMA2 cue widgets: style, custom style,
// custom label, the executors followed, and the executor (1-220) and page
// (1-10000), shown only while every widget follows one executor on one page;
// hidden, the widgets keep their numbers. Main thread.
class MA2CueWidgetEditor : public DescribedWidgetEditor<MA2CueWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* executorsRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeExecutors"); }
    MultiStepperFieldRow* executorRow() const { return fieldRowAs<MultiStepperFieldRow>("executor"); }
    MultiStepperFieldRow* pageRow() const { return fieldRowAs<MultiStepperFieldRow>("page"); }
};

// The editor of the selected grandMA2 elapsed widgets: style (its rows in
// the first widget's elapsed or previous wording), custom style, custom
// label, previous, the executors followed, executor and page. Main thread.
class MA2ElapsedWidgetEditor : public DescribedWidgetEditor<MA2ElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* executorsRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeExecutors"); }
    MultiStepperFieldRow* executorRow() const { return fieldRowAs<MultiStepperFieldRow>("executor"); }
    MultiStepperFieldRow* pageRow() const { return fieldRowAs<MultiStepperFieldRow>("page"); }
};

} // namespace kestrin
