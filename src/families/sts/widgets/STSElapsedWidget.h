#pragma once

#include "families/sts/widgets/STSWidgetParts.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"

namespace kestrin {

enum class STSElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, playbackElapsedssff = 4, playbackElapsedmmssff = 5,
    playbackElapsedhhmmssff = 6, custom = 9999,
};

// How long the current cue of an STS show controller has run, or with
// previous how long the cue before it ran, with the playback of that cue,
// for one named playback or the latest started cue of every playback. Its
// live handler is STSElapsedWidgetHandler. Main thread. The cue-list member
// of its base is not used.
class STSElapsedWidget : public NamedPlaybackElapsedWidget<STSElapsedWidget, WidgetKind::stsElapsed,
                                                           STSElapsedStyle, WidgetSTSObservePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    // The playback leads a preset with its title and number.
    static constexpr const char* leadTitleKey = "WIDGET_STS_COMPONENT_FULL_PLAYBACK_TITLE";
    static constexpr auto leadPiece = STSElapsedCustomComponent::playbackNumber;

    using NamedPlaybackElapsedWidget::NamedPlaybackElapsedWidget;

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
