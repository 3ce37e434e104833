#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include <cstdint>
#include <vector>

namespace kestrin {

enum class AbsoluteCueStyle : int {
    currentCueNumberPlaybacks = 1, currentQNumberPlaybacks = 2, currentCueNumberLabelPlaybacks = 3,
    currentQNumberLabelPlaybacks = 4, custom = 9999,
};

// What an Absolute show controller is doing, burnt into the picture: the
// current and pending cue and the states of the playbacks the widget
// observes, in a preset layout or the operator's own pieces. Its live
// handler is AbsoluteCueWidgetHandler. Main thread. The cue-list member of
// its base is not used: the widget follows playbacks, not a list.
class AbsoluteCueWidget
    : public DescribedCueWidget<AbsoluteCueWidget, WidgetKind::absoluteCue, AbsoluteCueStyle, AbsolutePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, AbsoluteCueCustomComponent>>& styleTable();

    using DescribedCueWidget::DescribedCueWidget;

    const std::vector<std::int64_t>& playbacks() const noexcept { return values().numbers; }
    void setPlaybacks(const std::vector<std::int64_t>& playbacks);
    // The text as typed; its numbers become the playbacks.
    const QString& playbacksString() const noexcept { return values().typed; }
    void setPlaybacksString(const QString& text);

Q_SIGNALS:
    void playbacksChanged();
    // The text as typed changed, its playbacks perhaps not.
    void playbacksStringChanged();
};

} // namespace kestrin
