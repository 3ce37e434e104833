#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/emtech/widgets/EmtechWidgetParts.h"

#include <cstdint>

namespace kestrin {

enum class EmtechCueStyle : int {
    cueNumberStatus = 1, qNumberStatus = 2, cueNumberLabelStatus = 3, qNumberLabelStatus = 4, custom = 9999,
};

// The cue of one Emtech player, or the connection's latest cue, burnt into
// the picture: number, label and state in a preset layout or the operator's
// own pieces. Its live handler is EmtechCueWidgetHandler. Main thread. The
// cue-list member of its base is not used.
class EmtechCueWidget
    : public DescribedCueWidget<EmtechCueWidget, WidgetKind::emtechCue, EmtechCueStyle, EmtechCueValues> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, EmtechCueCustomComponent>>& styleTable();

    using DescribedCueWidget::DescribedCueWidget;

    WidgetEmtechObservePlaybacks observePlaybacks() const noexcept { return values().observePlaybacks; }
    void setObservePlaybacks(WidgetEmtechObservePlaybacks observe);
    std::int64_t playback() const noexcept { return values().playback; }
    void setPlayback(std::int64_t playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
