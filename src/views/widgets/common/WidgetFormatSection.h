#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <memory>

namespace kestrin {

class FormRow;
class MixedPicker;
class WidgetAlignmentSelector;
class WidgetFontEditor;

// The format section of the selected widgets: the font rows while every
// widget has a text format, the wrapping and the alignment grid while every
// widget is alignable; nothing at all (hidden) when neither holds. Every
// edit goes straight into every selected widget; showing writes nothing.
// Main thread.
class WidgetFormatSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    explicit WidgetFormatSection(std::shared_ptr<WidgetFormatProxy> proxy, QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();

    // Whether the section draws anything for its selection.
    bool isPresent() const { return present_; }
    // None where the selection has no such row.
    WidgetFontEditor* fontEditor() const { return fontEditor_; }
    FormRow* wrappingRow() const { return wrappingRow_; }
    MixedPicker* wrappingPicker() const { return wrappingPicker_; }
    WidgetAlignmentSelector* alignmentSelector() const { return alignment_; }

private:
    std::shared_ptr<WidgetFormatProxy> proxy_;
    bool present_;
    WidgetFontEditor* fontEditor_ = nullptr;
    FormRow* wrappingRow_ = nullptr;
    MixedPicker* wrappingPicker_ = nullptr;
    WidgetAlignmentSelector* alignment_ = nullptr;
    bool refreshPending_ = false;
};

} // namespace kestrin
