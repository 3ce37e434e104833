#pragma once

#include "families/qlab/widgets/QLabSingleCueWidgets.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected latest-cue widgets: style, custom style and
// label, and the cue type they follow. Main thread.
class QLabLatestWidgetEditor : public DescribedWidgetEditor<QLabLatestWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

// The editor of the selected playhead widgets: style, custom style and
// label, and whether the cue before the playhead is shown. Main thread.
class QLabPlayheadWidgetEditor : public DescribedWidgetEditor<QLabPlayheadWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

} // namespace kestrin
