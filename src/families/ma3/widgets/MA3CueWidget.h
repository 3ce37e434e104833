#pragma once

#include "families/ma3/model/MA3Messages.h"
#include "families/ma3/widgets/MA3WidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <vector>

namespace kestrin {

enum class MA3CueStyle : int { cueInfo = 1, sequenceCueInfo = 2, cueNumberLabel = 3, qNumberLabel = 4, custom = 9999 };

// What a grandMA3 console reports of one sequence burnt into the picture:
// its cue info, or the sequence, cue number and label, and through a custom
// style its key, fader, knob and sequence-master state; for one sequence of
// one data pool, or the newest of a pool or of the console. The selected
// master's label and unit are written into the template here. Its live
// handler is MA3CueWidgetHandler. Main thread. The cue-list member of its
// base is not used.
class MA3CueWidget : public DescribedCueWidget<MA3CueWidget, WidgetKind::ma3Cue, MA3CueStyle, MA3CueChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, MA3CueCustomComponent>>& styleTable();
    // A stored number that names no style reads as the cue info.
    static Style styleFromStored(std::int64_t raw) noexcept;
    // A preset's labels joined with one space, the Q title too (only its
    // template runs the title into the number).
    static QString subtitle(Style style);

    using DescribedCueWidget::DescribedCueWidget;

    std::optional<QString> makeFormatterText() const override;
    // The pieces of the current style that a console older than 2.5 does
    // not send, each once, in order of first use.
    std::vector<MA3CueCustomComponent> advisoryComponents(MA3Version version) const;

    WidgetMA3ObserveDataPools observeDataPools() const noexcept { return values().observeDataPools; }
    void setObserveDataPools(WidgetMA3ObserveDataPools observe);
    // Any integer is kept; the editor's rows keep theirs in range.
    std::int64_t dataPool() const noexcept { return values().dataPool; }
    void setDataPool(std::int64_t dataPool);
    WidgetMA3ObserveSequences observeSequences() const noexcept { return values().observeSequences; }
    void setObserveSequences(WidgetMA3ObserveSequences observe);
    std::int64_t sequence() const noexcept { return values().sequence; }
    void setSequence(std::int64_t sequence);
    MA3SelectedMaster selectedMaster() const noexcept { return values().selectedMaster; }
    void setSelectedMaster(MA3SelectedMaster master);

Q_SIGNALS:
    void observeDataPoolsChanged();
    void dataPoolChanged();
    void observeSequencesChanged();
    void sequenceChanged();
    void selectedMasterChanged();
};

} // namespace kestrin
