#pragma once

#include "families/ltc/widgets/LTCWidget.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected LTC widgets: style (its rows with the
// freewheel mark), custom style (only while every widget is custom) and
// custom label. Main thread.
class LTCWidgetEditor : public DescribedWidgetEditor<LTCWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

} // namespace kestrin
