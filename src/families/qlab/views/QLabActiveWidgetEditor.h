#pragma once

#include "families/qlab/widgets/QLabActiveWidget.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected active-cues widgets: their four colours, then
// style, custom style and label, the icon, timing and list switches, the
// most rows and the order. Main thread.
class QLabActiveWidgetEditor : public DescribedColoredWidgetEditor<QLabActiveWidget> {
    Q_OBJECT
public:
    using DescribedColoredWidgetEditor::DescribedColoredWidgetEditor;
};

} // namespace kestrin
