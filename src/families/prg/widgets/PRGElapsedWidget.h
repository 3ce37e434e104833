#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>

namespace kestrin {

// The pieces of a PRG elapsed widget's custom style, those every plain
// elapsed kind shares; the raw value is stored. The previous-cue title is 51.
enum class PRGElapsedCustomComponent : std::int64_t {
    elapsedTitle = 1, previousTitle = 51, ssff = 2, mmss = 3, mmssff = 4, hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& prgElapsedCustomComponents();

enum class PRGElapsedStyle : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };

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
