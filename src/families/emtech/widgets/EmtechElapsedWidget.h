#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/emtech/widgets/EmtechCueWidget.h"

#include <cstdint>

namespace kestrin {

// The pieces of an Emtech elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 51, and the player follows the elapsed title.
enum class EmtechElapsedCustomComponent : std::int64_t {
    playerTitle = 1, elapsedTitle = 2, previousTitle = 51, player = 3, ssff = 4, mmss = 5, mmssff = 6, hhmmss = 7,
    hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& emtechElapsedCustomComponents();

enum class EmtechElapsedStyle : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };

// What an Emtech elapsed widget's handler is given of its widget.
using EmtechElapsedHandlerSettings = EmtechCueHandlerSettings;

// How long the cue of one Emtech player (or the latest cue of any) has run,
// or with previous how long the cue before it ran. Its live handler is
// EmtechElapsedWidgetHandler. Main thread. The cue-list member of its base
// is not used.
class EmtechElapsedWidget : public DescribedElapsedWidget<EmtechElapsedWidget, WidgetKind::emtechElapsed,
                                                          EmtechElapsedStyle, EmtechCueValues> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedElapsedWidget::DescribedElapsedWidget;

    WidgetEmtechObservePlaybacks observePlaybacks() const noexcept { return values().observePlaybacks; }
    void setObservePlaybacks(WidgetEmtechObservePlaybacks observe);
    std::int64_t playback() const noexcept { return values().playback; }
    void setPlayback(std::int64_t playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
