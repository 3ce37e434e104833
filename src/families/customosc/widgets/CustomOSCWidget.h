#pragma once

#include "models/layout/widgets/VariablePatternTextWidget.h"
#include "families/customosc/widgets/CustomOSCWidgetHandler.h"

namespace kestrin {

// One line of text from a pattern over the arguments and the extra address
// parts a custom OSC connection received for its address variables. Its
// live handler is CustomOSCWidgetHandler. Main thread.
class CustomOSCWidget : public VariablePatternWidgetOf<CustomOSCWidget, CustomOSCWidgetHandler, WidgetKind::customOSC> {
public:
    CustomOSCWidget(Parts parts, QString pattern) : VariablePatternWidgetOf(std::move(parts), std::move(pattern)) {}
    // "%1:1", unless the text table says otherwise.
    static QString defaultPattern();
};

} // namespace kestrin
