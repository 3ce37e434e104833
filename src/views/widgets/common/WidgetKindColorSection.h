#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetFormField.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <vector>

namespace kestrin {

class MultiColorFieldRow;

// The colour section of a kind whose widgets have colours of their own
// (beside the common text colours): one colour row for each of the kind's
// colours, in order. A colour picked goes into every selected widget, and
// those it changed report at once; showing writes nothing. Main thread.
class WidgetKindColorSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    WidgetKindColorSection(WidgetSelection widgets, std::vector<WidgetColorField> fields, QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();
    const std::vector<MultiColorFieldRow*>& rows() const { return rows_; }

private:
    WidgetSelection widgets_;
    std::vector<MultiColorFieldRow*> rows_;
    bool refreshPending_ = false;
};

} // namespace kestrin
