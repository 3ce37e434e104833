#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include <cstdint>
#include <vector>

namespace kestrin {

// The pieces and styles every plain elapsed kind shares.
using AbsoluteElapsedCustomComponent = PlainElapsedCustomComponent;
const WidgetComponentFamily& absoluteElapsedCustomComponents();

using AbsoluteElapsedStyle = PlainElapsedStyle;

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
    // The text as typed changed, its playbacks perhaps not.
    void playbacksStringChanged();
};

} // namespace kestrin
