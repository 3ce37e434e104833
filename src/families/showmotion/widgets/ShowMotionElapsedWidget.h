#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>

namespace kestrin {

// The pieces and styles every plain elapsed kind shares.
using ShowMotionElapsedCustomComponent = PlainElapsedCustomComponent;
const WidgetComponentFamily& showMotionElapsedCustomComponents();

using ShowMotionElapsedStyle = PlainElapsedStyle;

// How long the running (or completed) cue of a ShowMotion automation
// controller has run, or with previous how long the one before it ran. Its
// live handler is ShowMotionElapsedWidgetHandler. Main thread. The cue-list
// member of its base is not used.
class ShowMotionElapsedWidget : public DescribedElapsedWidget<ShowMotionElapsedWidget, WidgetKind::showMotionElapsed,
                                                              ShowMotionElapsedStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedElapsedWidget::DescribedElapsedWidget;

    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->elapsedHandlerSettings(data), {}, description().components};
    }
};

} // namespace kestrin
