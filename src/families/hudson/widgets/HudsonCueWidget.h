#pragma once

#include "families/hudson/widgets/HudsonWidgetParts.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"

namespace kestrin {

enum class HudsonCueStyle : int {
    cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, cueNumberStateLabel = 5,
    qNumberStateLabel = 6, playbackCueNumberStateLabel = 7, playbackQNumberStateLabel = 8, label = 9, state = 10,
    playback = 11, custom = 9999,
};

// A preset Hudson cue style: its pieces in order, delimiters included.
using HudsonCueStyleRow = NamedPlaybackCuePreset<HudsonCueStyle, HudsonCueCustomComponent>;

// The cue of a Hudson show controller burnt into the picture: the cue number
// behind a cue or Q title, its label, its state and its playback, in a
// preset layout or the operator's own pieces, for one named playback or the
// latest cue of every playback. Its live handler is HudsonCueWidgetHandler.
// Main thread. The cue-list member of its base is not used.
class HudsonCueWidget : public NamedPlaybackCueWidget<HudsonCueWidget, WidgetKind::hudsonCue, HudsonCueStyle,
                                                      WidgetHudsonObservePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, HudsonCueStyleRow>& styleTable();
    // The template (each piece's contribution) or the subtitle (each piece's
    // full label, a blank for the space, other delimiters left out).
    static QString compose(const HudsonCueStyleRow& row, bool tokens);
    // An automation-cue widget of the oldest overlay form; one without its
    // automation-cue part takes the new widget's playback choice.
    static std::shared_ptr<HudsonCueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using NamedPlaybackCueWidget::NamedPlaybackCueWidget;

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
