#pragma once

#include "families/sts/widgets/STSWidgetParts.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"

namespace kestrin {

enum class STSCueStyle : int {
    cueLabel = 1, qLabel = 4, cueNumber = 2, qNumber = 3, cueNumberLabel = 5, qNumberLabel = 6,
    cueNumberStateLabel = 7, qNumberStateLabel = 8, playbackCueNumberStateLabel = 10,
    playbackQNumberStateLabel = 11, label = 9, state = 12, playback = 13, custom = 9999,
};

// A preset STS cue style: its pieces in order, the blanks included.
using STSCueStyleRow = NamedPlaybackCuePreset<STSCueStyle, STSCueCustomComponent>;

// The cue of an STS show controller burnt into the picture: the cue number
// behind a cue or Q title, its label, its state and its playback, in a
// preset layout or the operator's own pieces, for one named playback or the
// latest cue of every playback (a plain-text cue reaches every widget). Its
// live handler is STSCueWidgetHandler. Main thread. The cue-list member of
// its base is not used.
class STSCueWidget
    : public NamedPlaybackCueWidget<STSCueWidget, WidgetKind::stsCue, STSCueStyle, WidgetSTSObservePlaybacks> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, STSCueStyleRow>& styleTable();
    // The template (each piece's token; the cue and Q titles in the shared
    // preset wording) or the subtitle (each piece's full label).
    static QString compose(const STSCueStyleRow& row, bool tokens);
    // An automation-cue widget of the oldest overlay form bound to an STS
    // connection: its pieces translated by meaning, its playback choice kept.
    static std::shared_ptr<STSCueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using NamedPlaybackCueWidget::NamedPlaybackCueWidget;

Q_SIGNALS:
    void observePlaybacksChanged();
    void playbackChanged();
};

} // namespace kestrin
