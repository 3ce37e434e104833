#pragma once

#include "families/etcresponse/widgets/ETCResponseShowControlWidget.h"
#include "families/etcresponse/widgets/ETCResponseTimecodeWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected ETC Response show-control widgets: the custom
// style (always; the kind has no presets), custom label, display format and
// context labels. Main thread.
class ETCResponseShowControlWidgetEditor : public DescribedWidgetEditor<ETCResponseShowControlWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* dataFormatRow() const { return fieldRowAs<MultiChoiceFieldRow>("dataFormat"); }
    MultiToggleFieldRow* contextLabelsRow() const { return fieldRowAs<MultiToggleFieldRow>("contextLabels"); }
};

// The editor of the selected ETC Response timecode widgets: style, custom
// style (only while every widget is custom) and custom label. Main thread.
class ETCResponseTimecodeWidgetEditor : public DescribedWidgetEditor<ETCResponseTimecodeWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

} // namespace kestrin
