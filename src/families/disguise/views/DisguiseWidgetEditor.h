#pragma once

#include "families/disguise/widgets/DisguiseWidget.h"
#include "views/widgets/common/VariablePatternWidgetEditor.h"

namespace kestrin {

// The editor of the selected disguise widgets: their variable pattern. Main thread.
class DisguiseWidgetEditor : public VariablePatternWidgetEditor<DisguiseWidget> {
    Q_OBJECT
public:
    explicit DisguiseWidgetEditor(WidgetEditorProxy<DisguiseWidget> proxy, QWidget* parent = nullptr)
        : VariablePatternWidgetEditor(std::move(proxy), QStringLiteral("disguiseWidgetEditor"), "WIDGET_DISGUISE_CUSTOM_LABEL_FOOTER", parent) {}
};

} // namespace kestrin
