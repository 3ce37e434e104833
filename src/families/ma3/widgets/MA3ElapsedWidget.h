#pragma once

#include "families/ma3/widgets/MA3WidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

namespace kestrin {

enum class MA3ElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, sequenceElapsedssff = 4, sequenceElapsedmmssff = 5,
    sequenceElapsedhhmmssff = 6, custom = 9999,
};

// How long the cue last started on the followed grandMA3 sequences has run,
// or with previous how long the one before it ran, optionally behind the
// sequence number. Its live handler is MA3ElapsedWidgetHandler. Main thread.
// The cue-list member of its base is not used.
class MA3ElapsedWidget : public DescribedElapsedWidget<MA3ElapsedWidget, WidgetKind::ma3Elapsed, MA3ElapsedStyle,
                                                       MA3SequenceChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueElapsedPreset<Style>>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;

    using DescribedElapsedWidget::DescribedElapsedWidget;

    WidgetMA3ObserveDataPools observeDataPools() const noexcept { return values().observeDataPools; }
    void setObserveDataPools(WidgetMA3ObserveDataPools observe);
    std::int64_t dataPool() const noexcept { return values().dataPool; }
    void setDataPool(std::int64_t dataPool);
    WidgetMA3ObserveSequences observeSequences() const noexcept { return values().observeSequences; }
    void setObserveSequences(WidgetMA3ObserveSequences observe);
    std::int64_t sequence() const noexcept { return values().sequence; }
    void setSequence(std::int64_t sequence);

Q_SIGNALS:
    void observeDataPoolsChanged();
    void dataPoolChanged();
    void observeSequencesChanged();
    void sequenceChanged();
};

} // namespace kestrin
