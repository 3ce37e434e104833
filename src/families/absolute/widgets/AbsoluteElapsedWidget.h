#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include <cstdint>
#include <vector>

namespace kestrin {

// The pieces of an Absolute elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 51.
enum class AbsoluteElapsedCustomComponent : std::int64_t {
    elapsedTitle = 1, previousTitle = 51, ssff = 2, mmss = 3, mmssff = 4, hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& absoluteElapsedCustomComponents();

enum class AbsoluteElapsedStyle : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };

// What an Absolute elapsed widget's handler is given of its widget.
using AbsoluteElapsedHandlerSettings = CueValuesHandlerSettings<AbsolutePlaybacks>;

// How long the latest cue of the observed Absolute playbacks has run, or
// with previous how long the cue before it ran. Its live handler is
// AbsoluteElapsedWidgetHandler. Main thread. The cue-list member of its base
// is not used.
class AbsoluteElapsedWidget : public DescribedElapsedWidget<AbsoluteElapsedWidget, WidgetKind::absoluteElapsed,
                                                            AbsoluteElapsedStyle, AbsolutePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedElapsedWidget::DescribedElapsedWidget;

    const std::vector<std::int64_t>& playbacks() const noexcept { return values().numbers; }
    void setPlaybacks(const std::vector<std::int64_t>& playbacks);
    const QString& playbacksString() const noexcept { return values().typed; }
    void setPlaybacksString(const QString& text);

Q_SIGNALS:
    void playbacksChanged();
};

} // namespace kestrin
