#pragma once

#include "families/sacn/widgets/SACNWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected sACN level widgets: the custom style (always
// shown, the text is the pieces), the slot address (1 to 512), the custom
// label, the value format and the value size. Main thread.
class SACNWidgetEditor : public DescribedWidgetEditor<SACNWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiNumberFieldRow* addressRow() const { return fieldRowAs<MultiNumberFieldRow>("address"); }
    MultiChoiceFieldRow* valueFormatRow() const { return fieldRowAs<MultiChoiceFieldRow>("valueFormat"); }
    MultiChoiceFieldRow* valueSizeRow() const { return fieldRowAs<MultiChoiceFieldRow>("valueSize"); }
};

} // namespace kestrin
