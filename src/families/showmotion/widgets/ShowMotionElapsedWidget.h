#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>

namespace kestrin {

// The pieces of a ShowMotion elapsed widget's custom style, those every
// plain elapsed kind shares; the raw value is stored. The previous-cue title is 51.
enum class ShowMotionElapsedCustomComponent : std::int64_t {
    elapsedTitle = 1, previousTitle = 51, ssff = 2, mmss = 3, mmssff = 4, hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& showMotionElapsedCustomComponents();

enum class ShowMotionElapsedStyle : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };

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
