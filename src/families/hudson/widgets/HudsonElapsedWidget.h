#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/hudson/widgets/HudsonWidgetParts.h"

#include <optional>

namespace kestrin {

enum class HudsonElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, playbackElapsedssff = 4, playbackElapsedmmssff = 5,
    playbackElapsedhhmmssff = 6, custom = 9999,
};

// What a Hudson elapsed widget's handler is given of its widget.
using HudsonElapsedHandlerSettings = HudsonHandlerSettings;

// How long the current cue of a Hudson show controller has run, or with
// previous how long the cue before it ran, with the playback of that cue,
// for one named playback or the latest of every playback. Its live handler
// is HudsonElapsedWidgetHandler. Main thread. The cue-list member of its
// base is not used.
class HudsonElapsedWidget : public DescribedElapsedWidget<HudsonElapsedWidget, WidgetKind::hudsonElapsed,
                                                          HudsonElapsedStyle, HudsonPlaybackChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueElapsedPreset<Style>>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;

    using DescribedElapsedWidget::DescribedElapsedWidget;

    WidgetHudsonObservePlaybacks observePlaybacks() const noexcept { return values().observePlaybacks; }
    void setObservePlaybacks(WidgetHudsonObservePlaybacks observe);
    const QString& playback() const noexcept { return values().playback; }
    void setPlayback(const QString& playback);

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
