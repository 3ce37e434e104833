#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>

namespace kestrin {

// The pieces and styles every plain elapsed kind shares.
using PRGElapsedCustomComponent = PlainElapsedCustomComponent;
const WidgetComponentFamily& prgElapsedCustomComponents();

using PRGElapsedStyle = PlainElapsedStyle;

// How long the current cue of a PRG show controller has been running, or
// with previous how long the cue before it ran. Its live handler is
// PRGElapsedWidgetHandler. Main thread. The cue-list member of its base is
// not used.
class PRGElapsedWidget
    : public DescribedElapsedWidget<PRGElapsedWidget, WidgetKind::prgElapsed, PRGElapsedStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedElapsedWidget::DescribedElapsedWidget;

    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->elapsedHandlerSettings(data), {}, description().components};
    }
};

} // namespace kestrin
