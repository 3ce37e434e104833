#pragma once

#include "families/hudson/widgets/HudsonWidgetParts.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"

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
class HudsonElapsedWidget : public NamedPlaybackElapsedWidget<HudsonElapsedWidget, WidgetKind::hudsonElapsed,
                                                              HudsonElapsedStyle, WidgetHudsonObservePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    // The playback leads a preset with its title and number.
    static constexpr const char* leadTitleKey = "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE";
    static constexpr auto leadPiece = HudsonElapsedCustomComponent::playbackNumber;

    using NamedPlaybackElapsedWidget::NamedPlaybackElapsedWidget;

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
