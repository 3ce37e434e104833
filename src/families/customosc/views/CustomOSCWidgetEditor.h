#pragma once

#include "families/customosc/widgets/CustomOSCWidget.h"
#include "views/widgets/common/VariablePatternWidgetEditor.h"

namespace kestrin {

// The editor of the selected custom OSC widgets: their variable pattern. Main thread.
class CustomOSCWidgetEditor : public VariablePatternWidgetEditor<CustomOSCWidget> {
    Q_OBJECT
public:
    explicit CustomOSCWidgetEditor(WidgetEditorProxy<CustomOSCWidget> proxy, QWidget* parent = nullptr)
        : VariablePatternWidgetEditor(std::move(proxy), QStringLiteral("customOSCWidgetEditor"), "WIDGET_CUSTOM_OSC_CUSTOM_LABEL_FOOTER", parent) {}
};

} // namespace kestrin
