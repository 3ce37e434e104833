#pragma once

#include "families/psn/widgets/PSNWidget.h"
#include "views/widgets/common/AutoPointWidgetEditor.h"

namespace kestrin {

// The editor of the selected PosiStageNet widgets. Main thread.
class PSNWidgetEditor : public AutoPointWidgetEditor<PSNWidget> {
    Q_OBJECT
public:
    using AutoPointWidgetEditor::AutoPointWidgetEditor;
};

} // namespace kestrin
