#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <memory>

namespace kestrin {

class FormRow;
class MixedPicker;
class MultiColorPicker;

// The colour section of the selected widgets: the text colour, the
// background style and the background colour, the last enabled while some
// widget draws a background. Hidden when some selected widget has no text
// colours. Every edit goes straight into every selected widget through its
// colour source; showing writes nothing. Main thread.
class WidgetColorSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    explicit WidgetColorSection(std::shared_ptr<WidgetColorProxy> proxy, QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();

    bool isPresent() const { return present_; }
    // None without a section.
    FormRow* textColorRow() const { return textRow_; }
    MultiColorPicker* textColorPicker() const { return textPicker_; }
    FormRow* backgroundRow() const { return backgroundRow_; }
    MixedPicker* backgroundStylePicker() const { return stylePicker_; }
    MultiColorPicker* backgroundColorPicker() const { return backgroundPicker_; }

private:
    std::shared_ptr<WidgetColorProxy> proxy_;
    bool present_;
    MultiColorFieldRow* textRow_ = nullptr;
    MultiColorPicker* textPicker_ = nullptr;
    FormRow* backgroundRow_ = nullptr;
    MixedPicker* stylePicker_ = nullptr;
    MultiColorPicker* backgroundPicker_ = nullptr;
    bool refreshPending_ = false;
};

} // namespace kestrin
