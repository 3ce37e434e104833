#pragma once

#include "models/layout/widgets/VariablePatternTextWidget.h"
#include "families/disguise/widgets/DisguiseWidgetHandler.h"

namespace kestrin {

// One line of text from a pattern over the arguments a disguise connection
// received for its address variables. Its live handler is
// DisguiseWidgetHandler. Main thread.
class DisguiseWidget : public VariablePatternWidgetOf<DisguiseWidget, DisguiseWidgetHandler, WidgetKind::disguise> {
public:
    DisguiseWidget(Parts parts, QString pattern) : VariablePatternWidgetOf(std::move(parts), std::move(pattern)) {}
    // "%1:1", unless the text table says otherwise.
    static QString defaultPattern();
};

} // namespace kestrin
